#include "platform/engine/failure.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>

#include "platform/engine/engine.h"

namespace zorv {

std::string DisplayTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string out = (status == 0 && name) ? std::string(name.get()) : std::string(type.name());
  constexpr std::string_view kPrefix = "zorv::";
  if (out.starts_with(kPrefix)) out.erase(0, kPrefix.size());
  return out;
}

void ReportException(Log& log, std::string_view where) noexcept {
  try {
    std::string what = "unknown exception";
    try {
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
    std::string_view place(file);
    if (auto at = place.rfind("src/"); at != std::string_view::npos) place.remove_prefix(at);
    engine->log().Error("Guard failed: " + std::string(condition) + " at " + std::string(place) + ":" +
                        std::to_string(line) + " (" + function + ")");
  } catch (...) {
  }
}

}  // namespace zorv
