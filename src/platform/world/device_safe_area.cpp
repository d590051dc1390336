/*
 * Passes the overlay's safe area on as a Rect, read afresh on each call.
 */
#include "platform/world/device_safe_area.h"

#include "platform/engine/engine.h"
#include "platform/world/overlay.h"

namespace zorv {

Rect DeviceSafeArea::GetSafeArea() const {
  const SafeArea area = engine().overlay().SafeAreaRect();
  return Rect{area.x, area.y, area.width, area.height};
}

}  // namespace zorv
