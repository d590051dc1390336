/*
 * Sends one custom analytics event pairing the app version with the given answer, creating the
 * analytics service if needed.
 */
#include "review/app_tracking_transparency_example.h"

#include <map>

#include "platform/engine/engine.h"
#include "platform/services/analytics_backends.h"
#include "platform/services/device_info.h"

namespace zorv {

void AppTrackingTransparencyExample::appTracking(const std::string& condition) {
  Engine& e = engine();
  const DeviceInfo* device = e.services().Find<DeviceInfo>();
  // The device service's version comes first; the application's own is the fallback.
  const std::string version = device ? device->AppVersion() : e.application().Version();
  e.services().GetOrCreate<EngineAnalyticsService>().CustomEvent("AppTracking", {{version, condition}});
}

}  // namespace zorv
