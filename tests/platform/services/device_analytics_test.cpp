/*
 * Checks how device facts are answered from a given profile and how the analytics backends record
 * events or fail on demand. The device tests build their object directly from plain data, so
 * Android, iOS and desktop behaviour is compared on one machine. Listener tests rely on
 * registration order and on removal taking effect while a warning is being delivered. The
 * analytics test arms failures before sending, then reads back the record to see that refused
 * events left no trace.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/services/analytics_backends.h"
#include "platform/services/device_info.h"

namespace zorv {
namespace {

TEST(DeviceInfo, InstalledPackagesAnswerFalseOffAndroidAndWhenTheQueryFails) {
  struct Case {
    DevicePlatform platform;
    bool queryFails;
    bool installed;
    bool listed;
  };
  // A package counts as installed only on Android with a working query. The list is missing only
  // when the Android query fails: the Desktop row also sets queryFails and still gets a list.
  const Case cases[] = {
      {DevicePlatform::Android, false, true, true},
      {DevicePlatform::Android, true, false, false},
      {DevicePlatform::Ios, false, false, true},
      {DevicePlatform::Desktop, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PlatformName(c.platform));
    DeviceProfile device;
    device.platform = c.platform;
    DeviceInfo info(device, {}, {{"com.maker.racer"}, c.queryFails}, NetworkReachability::ViaCarrier);
    EXPECT_EQ(info.IsPackageInstalled("com.maker.racer"), c.installed);
    EXPECT_FALSE(info.IsPackageInstalled("com.other"));
    EXPECT_EQ(info.InstalledPackages().has_value(), c.listed);
  }
}

TEST(DeviceInfo, LowMemoryListenersRunInOrderAndMayLeaveDuringTheWarning) {
  DeviceInfo info;
  std::vector<int> ran;
  // Declared ahead of the first listener, which captures it by reference, because the id is known
  // only once the second listener has been added.
  std::size_t second = 0;
  info.AddLowMemoryListener([&] {
    ran.push_back(1);
    info.RemoveLowMemoryListener(second);
  });
  second = info.AddLowMemoryListener([&] { ran.push_back(2); });
  info.AddLowMemoryListener([&] { ran.push_back(3); });
  // The first warning runs 1, which removes 2 before its turn, and then 3. The second warning
  // removes the same id again, which must do no harm, so the record reads 1, 3, 1, 3.
  info.RaiseLowMemory();
  info.RaiseLowMemory();
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 1, 3}));
  EXPECT_EQ(info.LowMemoryWarnings(), 2);
}

TEST(DeviceInfo, AnUnsetSafeAreaIsTheWholeScreen) {
  DeviceInfo info;
  ScreenProfile screen;
  screen.width = 1080;
  screen.height = 2340;
  info.SetScreen(screen);
  const SafeArea whole = info.SafeAreaRect();
  EXPECT_FLOAT_EQ(whole.width, 1080);
  EXPECT_FLOAT_EQ(whole.height, 2340);
  // The order is x, y, width, height. Once an area is set it is returned as given instead of the
  // full 1080 by 2340.
  screen.safeArea = {0, 80, 1080, 2200};
  info.SetScreen(screen);
  EXPECT_FLOAT_EQ(info.SafeAreaRect().y, 80);
}

TEST(AnalyticsBackends, RecordWhatTheyWereSentAndFailOnCommand) {
  AppAnalyticsService app;
  EXPECT_TRUE(
      app.LogEvent("Game_Version", {{"version", std::string("1.0")}, {"count", std::int64_t{3}}, {"value", 0.012}}));
  // Fails exactly one call. The refused event is not recorded, so Sent holds Game_Version at 0 and
  // Play at 1.
  app.FailNext(1, "offline");
  EXPECT_FALSE(app.LogEvent("Lost"));
  EXPECT_EQ(app.LastError(), "offline");
  EXPECT_TRUE(app.LogEvent("Play"));
  ASSERT_EQ(app.Sent().size(), 2u);
  EXPECT_EQ(app.Sent()[0].parameters.size(), 3u);
  // Parameters keep their order and their type; std::get would throw if the number had been stored
  // as text or as an integer.
  EXPECT_EQ(std::get<double>(app.Sent()[0].parameters[2].value), 0.012);
  EXPECT_EQ(app.Sent()[1].name, "Play");

  EngineAnalyticsService engine;
  // A negative count keeps failing call after call until it is set again; 0 ends it, so only the
  // third event is recorded.
  engine.FailNext(-1);
  EXPECT_FALSE(engine.CustomEvent("Ads_States", {{"state", "LOADED"}}));
  EXPECT_FALSE(engine.CustomEvent("Ads_States"));
  engine.FailNext(0);
  EXPECT_TRUE(engine.CustomEvent("CrossPromotions", {{"adType", "rewarded"}}));
  ASSERT_EQ(engine.Sent().size(), 1u);
  EXPECT_EQ(engine.Sent()[0].values.at("adType"), "rewarded");
}

}  // namespace
}  // namespace zorv
