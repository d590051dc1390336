/*
 * Delivers events to listeners in the order they were added, walking the list by index and putting
 * off the erasing of removed entries until the outermost delivery ends.
 */
#include "platform/engine/event_bus.h"

#include <algorithm>
#include <sstream>

namespace zorv {

std::string EngineEvent::Text(std::string_view name) const {
  const EventValue* v = Field(name);
  if (!v) return {};
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return x;
        } else if constexpr (std::is_same_v<T, bool>) {
          // Streaming a bool would print 1 or 0 by default.
          return x ? "true" : "false";
        } else {
          std::ostringstream os;
          os << x;
          return os.str();
        }
      },
      *v);
}

void EventBus::Emit(const EngineEvent& event) {
  ++delivering_;
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    if (!listeners_[i].fn) continue;
    // A copy, since the callback may add a listener and reallocate the vector, or remove itself
    // and blank its own entry.
    auto fn = listeners_[i].fn;
    fn(event);
  }
  if (--delivering_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
}

std::size_t EventBus::AddListener(Listener listener) {
  listeners_.push_back({nextId_, std::move(listener)});
  return nextId_++;
}

void EventBus::RemoveListener(std::size_t id) {
  for (Entry& e : listeners_)
    if (e.id == id) e.fn = nullptr;
  // During a delivery the blanked entry stays, so indexes held by running walks keep their
  // meaning.
  if (delivering_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
}

}  // namespace zorv
