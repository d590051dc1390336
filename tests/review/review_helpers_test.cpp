// The pieces beside the rate dialog: the iOS waiting dialog, the review hook and the
// tracking-consent report.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "log_capture.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/services/analytics_backends.h"
#include "platform/services/device_info.h"
#include "platform/world/ui.h"
#include "review/app_tracking_transparency_example.h"
#include "review/inapp_review_manager.h"
#include "review/ios_rate_menu_support_manager.h"

namespace zorv {
namespace {

TEST(IOSRateMenuSupportManagerTest, KeepsTheGamePausedShowsOkAfterFiveSixthsOfASecondAndResumesForGoodOnOk) {
  Engine engine;
  GameObject& dialog = engine.CreateObject("IOSRateMenu");
  auto& menu = dialog.AddComponent<IOSRateMenuSupportManager>();
  Text& loading = dialog.AddChild("txt_Loading").AddComponent<Text>("Loading...");
  Text& ok = dialog.AddChild("txt_Ok").AddComponent<Text>("OK");
  // Both texts are linked before the first frame runs, so the dialog has them from its first frame
  // call on.
  menu.txt_Loading = loading.HandleAs<Text>();
  menu.txt_Ok = ok.HandleAs<Text>();

  engine.RunSeconds(0.8);  // timer 1 runs down at 1.2 per real second: 0.83 s
  // After 0.8 s the timer has run 0.8 * 1.2 = 0.96, just short of 1, so the loading text must
  // still be up.
  EXPECT_EQ(engine.clock().TimeScale(), 0);
  EXPECT_TRUE(loading.gameObject().ActiveSelf());
  EXPECT_FALSE(ok.gameObject().ActiveSelf());

  engine.clock().SetTimeScale(1);  // something else resumes: the dialog pauses again
  // This brings the total to 0.9 s and the timer to 1.08, past its end, so the two texts have
  // changed places. The countdown has to follow real time, as the time scale is held at 0.
  engine.RunSeconds(0.1);
  EXPECT_EQ(engine.clock().TimeScale(), 0);
  EXPECT_FALSE(loading.gameObject().ActiveSelf());
  EXPECT_TRUE(ok.gameObject().ActiveSelf());

  // Pressed before the dialog's own frame call: that call must not pause the game again.
  menu.okButtonCLicked();
  engine.RunFrame();
  EXPECT_EQ(engine.clock().TimeScale(), 1);
  // The press also closes the dialog; after one frame its object is gone.
  EXPECT_EQ(engine.FindObject("IOSRateMenu"), nullptr);
}

TEST(InappReviewManagerTest, AReviewRequestWhilePausedAsksNothingOfTheStoreAndLogsNothing) {
  Engine engine;
  auto& manager = engine.CreateObject("AdController").AddComponent<InappReviewManager>();
  engine.RunFrame();
  // The capture starts after the first frame, so lines logged during start-up do not count against
  // the request.
  testing_support::LogCapture capture(engine.log());
  auto& lines = capture.lines;
  engine.clock().SetTimeScale(0);
  manager.showRateMenu();
  // Runs slightly past the full wait, so that a report made at its end would still be caught.
  engine.RunSeconds(InappReviewManager::kReviewWait + 0.05);
  EXPECT_TRUE(lines.empty()) << "it asks nothing of the store and reports nothing";
}

TEST(AppTrackingTransparencyExampleTest, SendsTheAnswerUnderTheVersionText) {
  Engine engine;
  DeviceInfo& device = engine.services().Emplace<DeviceInfo>();
  DeviceProfile profile = device.Device();
  // The version text becomes the key of the event's value and the answer its content, giving
  // "2.4.1" with "Authorized".
  profile.appVersion = "2.4.1";
  device.SetDevice(profile);
  auto& events = engine.services().Emplace<EngineAnalyticsService>();
  auto& tracking = engine.CreateObject("Tracking").AddComponent<AppTrackingTransparencyExample>();
  engine.RunFrame();
  // With nothing sent before the call, the single event counted below must come from the call
  // itself.
  EXPECT_TRUE(events.Sent().empty()) << "nothing on its own";

  tracking.appTracking("Authorized");
  ASSERT_EQ(events.Sent().size(), 1u);
  EXPECT_EQ(events.Sent()[0].name, "AppTracking");
  EXPECT_EQ(events.Sent()[0].values, (std::map<std::string, std::string>{{"2.4.1", "Authorized"}}));
}

}  // namespace
}  // namespace zorv
