/*
 * Turns exceptions and failed conditions into error lines in the log, catching whatever is thrown
 * while the message is built, so that reporting a failure does not raise another.
 */
#include "platform/engine/failure.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>

#include "platform/engine/engine.h"

namespace zorv {

std::string DisplayTypeName(const std::type_info& type) {
  int status = 0;
  // The demangled name comes from malloc, hence std::free as the deleter; if demangling fails, the
  // raw name is used instead.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string out = (status == 0 && name) ? std::string(name.get()) : std::string(type.name());
  // Searches again from the start after each erase, so "zorv::Box<zorv::Item>" becomes
  // "Box<Item>".
  for (std::string_view noise : {std::string_view("zorv::"), std::string_view("(anonymous namespace)::")})
    for (auto at = out.find(noise); at != std::string::npos; at = out.find(noise)) out.erase(at, noise.size());
  return out;
}

std::string DescribeComponent(const Component& component) {
  return DisplayTypeName(typeid(component)) + " on '" + component.gameObject().Name() + "'";
}

void ReportException(Log& log, std::string_view where) noexcept {
  try {
    std::string what = "unknown exception";
    try {
      // Rethrowing lets the handlers below sort the caller's exception by type; one not derived
      // from std::exception keeps the default text.
      if (auto current = std::current_exception()) std::rethrow_exception(current);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    log.Error("Exception: " + what + " in " + std::string(where));
  } catch (...) {
    // Out of memory while reporting: nothing more can be said.
  }
}

void GuardFailed(const char* condition, const char* file, int line, const char* function) noexcept {
  Engine* engine = Engine::Current();
  if (!engine) return;
  try {
    // The build maps the source root away, so the file reads "src/flow/menu_controller.cpp".
    engine->log().Error("Guard failed: " + std::string(condition) + " at " + std::string(file) + ":" +
                        std::to_string(line) + " (" + function + ")");
  } catch (...) {
  }
}

bool Check(bool ok, std::string_view condition, Place where) noexcept {
  if (!ok) [[unlikely]] {
    try {
      // A string_view need not end in a null character, so it is copied; that copy can throw,
      // hence the try.
      GuardFailed(std::string(condition).c_str(), where.file, where.line, where.function);
    } catch (...) {
    }
  }
  return ok;
}

}  // namespace zorv
