/*
 * Reads an event's typed fields as text and hands emitted events to the listeners, each kept under
 * the id its registration returned.
 */
#include "platform/engine/event_bus.h"

#include <sstream>

namespace zorv {

std::string EngineEvent::Text(std::string_view name) const {
  const EventValue* v = Field(name);
  // A missing field reads the same as an empty string field.
  if (!v) return {};
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return x;
        } else if constexpr (std::is_same_v<T, bool>) {
          return x ? "true" : "false";
        } else {
          // Default stream formatting: the integer 42 reads "42", but a double keeps six
          // significant digits, so 0.1234567 reads "0.123457".
          std::ostringstream os;
          os << x;
          return os.str();
        }
      },
      *v);
}

void EventBus::Emit(const EngineEvent& event) {
  listeners_.Deliver(Delivery::Current, [&event](std::size_t, const Listener& fn) { fn(event); });
}

std::size_t EventBus::AddListener(Listener listener) {
  listeners_.Add(nextId_, std::move(listener));
  return nextId_++;
}

void EventBus::RemoveListener(std::size_t id) {
  listeners_.RemoveIf([id](std::size_t e) { return e == id; });
}

}  // namespace zorv
