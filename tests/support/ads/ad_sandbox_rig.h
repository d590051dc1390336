#pragma once
// An engine with the services an ad controller finds on a device, the sandbox ad network among
// them, for the controller tests. The simulated clock is driven by hand.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "ad_policy/ad_constants.h"
#include "engine_fixture.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/analytics_backends.h"
#include "platform/services/device_info.h"
#include "platform/services/main_thread_dispatcher.h"

namespace zorv::testing_support {

// A network that starts at once and fills every load after `loadLatency`.
[[nodiscard]] inline AdsNetworkConfig QuickNetwork(double loadLatency) {
  AdsNetworkConfig network;
  network.initLatency = 0;
  network.defaultUnit.loadLatency = loadLatency;
  return network;
}

struct AdSandboxRig : CapturedEngine {
  // The main-thread queue, the device, the app's analytics backend when asked for, then the
  // network: in the order a device brings them up.
  void InstallServices(AdsNetworkConfig network, bool withAppAnalytics = false) {
    queue = &engine.services().GetOrCreate<MainThreadQueue>();
    device = &engine.services().Emplace<DeviceInfo>();
    if (withAppAnalytics) app = &engine.services().Emplace<AppAnalyticsService>();
    sdk = &AdsSdkSandbox::Install(engine, std::move(network));
  }
  // Start-up runs its course offline: the connectivity check has no page to reach, loading
  // opens at once and the start-up loads refuse themselves.
  void RunStartUpOffline() { engine.RunSeconds(6.5); }
  // Then the network comes: the connectivity verdict positive and the network reachable.
  void GoOnline() {
    AdConstants::isInternetAvaialble = true;
    device->SetReachability(NetworkReachability::ViaLocalNetwork);
  }

  // How many times the sandbox recorded `what` ("load", "show", ...) for `unit`.
  [[nodiscard]] int Count(const std::string& unit, const std::string& what) const {
    return static_cast<int>(std::count_if(sdk->Records().begin(), sdk->Records().end(),
                                          [&](const AdsSdkRecord& r) { return r.unitId == unit && r.what == what; }));
  }
  [[nodiscard]] std::string OnScreenUnit() const {
    auto shown = sdk->OnScreen();
    return shown ? shown->unitId : std::string();
  }

  MainThreadQueue* queue = nullptr;
  DeviceInfo* device = nullptr;
  AppAnalyticsService* app = nullptr;  // with withAppAnalytics only
  AdsSdkSandbox* sdk = nullptr;
};

}  // namespace zorv::testing_support
