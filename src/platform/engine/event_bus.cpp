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
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    auto fn = listeners_[i].fn;
    fn(event);
  }
}

std::size_t EventBus::AddListener(Listener listener) {
  listeners_.push_back({nextId_, std::move(listener)});
  return nextId_++;
}

void EventBus::RemoveListener(std::size_t id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

}  // namespace zorv
