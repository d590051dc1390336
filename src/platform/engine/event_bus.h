#pragma once
// Engine happenings (scene entered, store write, button press, sound played...) for
// observers such as the timeline writer and tests. Cheap when nobody listens.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/listener_list.h"

namespace zorv {

using EventValue = std::variant<std::int64_t, double, bool, std::string>;

struct EngineEvent {
  std::string type;
  std::vector<std::pair<std::string, EventValue>> fields;

  [[nodiscard]] const EventValue* Field(std::string_view name) const {
    for (const auto& [k, v] : fields)
      if (k == name) return &v;
    return nullptr;
  }
  [[nodiscard]] std::string Text(std::string_view name) const;
};

class EventBus {
 public:
  using Listener = std::function<void(const EngineEvent&)>;

  [[nodiscard]] bool HasListeners() const noexcept { return !listeners_.Empty(); }
  void Emit(const EngineEvent& event);
  void Emit(std::string type, std::initializer_list<std::pair<std::string, EventValue>> fields) {
    if (!HasListeners()) return;
    Emit(EngineEvent{std::move(type), fields});
  }
  std::size_t AddListener(Listener listener);
  void RemoveListener(std::size_t id);

 private:
  ListenerSlots<std::size_t, Listener> listeners_;
  std::size_t nextId_ = 1;
};

}  // namespace zorv
