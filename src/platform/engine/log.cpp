/*
 * Passes each written line to the listeners in the order they were added; a removal during
 * delivery only empties the entry, which is erased once the outermost delivery ends.
 */
#include "platform/engine/log.h"

#include <algorithm>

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
  // Index loop: a listener may add another listener while we walk.
  ++delivering_;
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    if (!listeners_[i].fn) continue;
    // Called through a copy, since a listener may add another and reallocate the vector, or remove
    // itself and empty the stored function.
    auto fn = listeners_[i].fn;
    fn(level, text);
  }
  if (--delivering_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
}

std::size_t Log::AddListener(Listener listener) {
  listeners_.push_back({nextId_, std::move(listener)});
  return nextId_++;
}

void Log::RemoveListener(std::size_t id) {
  for (Entry& e : listeners_)
    if (e.id == id) e.fn = nullptr;
  if (delivering_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
}

}  // namespace zorv
