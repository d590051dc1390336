#pragma once
// The part of the screen that no notch, cut-out or rounded corner covers, as the device reports
// it. Components that lay things out against the safe area hold a handle to one of these, so a
// scene can place it once and a test can stand in for the device.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace zorv {

class DeviceSafeArea : public Component {
 public:
  // Pixels, overlay coordinates; the whole screen unless the device says less.
  [[nodiscard]] virtual Rect GetSafeArea() const;
};

}  // namespace zorv
