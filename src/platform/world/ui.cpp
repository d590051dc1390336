/*
 * Applies slider changes and button presses; a press is announced on the event bus, one event per
 * listed call, before the click list runs.
 */
#include "platform/world/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"

namespace zorv {

void Slider::SetValue(float v) {
  if (std::isnan(v)) return;  // not a position on the bar
  v = std::clamp(v, minValue, maxValue);
  if (v == value_) return;
  value_ = v;
  // Iterates over a copy, since a handler may add listeners and reallocate the original list.
  auto handlers = onValueChanged_;
  for (auto& h : handlers) h(v);
}

void Slider::SetValueWithoutNotify(float v) {
  if (std::isnan(v)) return;
  value_ = std::clamp(v, minValue, maxValue);
}

bool Button::Press() {
  if (!Pressable()) return false;
  EventBus& bus = engine().events();
  if (bus.HasListeners())
    for (const auto& call : onClick.Calls()) bus.Emit("press", {{"op", call.op}, {"arg", call.arg}});
  onClick.Invoke();
  return true;
}

}  // namespace zorv
