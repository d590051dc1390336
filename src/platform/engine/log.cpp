/*
 * Passes each line synchronously to the listeners in joining order and hands out the ids they
 * leave by.
 */
#include "platform/engine/log.h"

#include <utility>

namespace zorv {

std::string_view LogLevelName(LogLevel level) noexcept {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
  // Current, so a listener removed by an earlier one during this line is not called.
  listeners_.Deliver(Delivery::Current, [&](std::size_t, const Listener& fn) { fn(level, text); });
}

std::size_t Log::AddListener(Listener listener) {
  listeners_.Add(nextId_, std::move(listener));
  return nextId_++;
}

void Log::RemoveListener(std::size_t id) {
  listeners_.RemoveIf([id](std::size_t e) { return e == id; });
}

}  // namespace zorv
