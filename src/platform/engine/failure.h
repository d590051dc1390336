#pragma once
// One failure rule: a component's exception or a failed guard never ends the run. The engine
// catches at the boundary of every hook, event-list call and sequence and logs with
// ReportException; components check what they rely on with ZORV_GUARD, which logs the failed
// condition and its place and returns. Asserts are for programmer errors only.
#include <string>
#include <string_view>
#include <typeinfo>

namespace zorv {

class Component;
class Log;

// "zorv::MenuController" reads "MenuController" (anonymous namespaces dropped too).
[[nodiscard]] std::string DisplayTypeName(const std::type_info& type);

// "MenuController on 'Canvas'", for failure lines.
[[nodiscard]] std::string DescribeComponent(const Component& component);

// Call inside a catch block: logs "Exception: <what()> in <where>" as an error.
void ReportException(Log& log, std::string_view where) noexcept;

// Logs "Guard failed: <condition> at <file>:<line> (<function>)" to the running engine's log.
void GuardFailed(const char* condition, const char* file, int line, const char* function) noexcept;

// Where a check stands. As a defaulted parameter it is the caller's place (the builtins, unlike
// std::source_location, also build with Debian's clang 14 against libstdc++ 12).
struct Place {
  Place(const char* fileName = __builtin_FILE(), int lineNumber = __builtin_LINE(),
        const char* functionName = __builtin_FUNCTION()) noexcept
      : file(fileName), line(lineNumber), function(functionName) {}
  const char* file;
  int line;
  const char* function;
};

// The function form, for a helper that checks on its caller's behalf (the place is the caller's):
// logs like a failed guard when `ok` is false, and returns `ok`.
bool Check(bool ok, std::string_view condition, Place where = {}) noexcept;

}  // namespace zorv

// Returns from the calling function (with the value given, if any) when `cond` is false.
#define ZORV_GUARD(cond, ...)                                   \
  do {                                                          \
    if (!(cond)) [[unlikely]] {                                 \
      ::zorv::GuardFailed(#cond, __FILE__, __LINE__, __func__); \
      return __VA_ARGS__;                                       \
    }                                                           \
  } while (false)
