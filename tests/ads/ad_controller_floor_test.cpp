// What the ad controller takes from the floor today: its enumerations, one instance for the
// run, and forwarding a name-only event to its analytics manager when there is one.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "ads/ad_controller.h"
#include "engine_fixture.h"
#include "platform/services/analytics_backends.h"

namespace zorv {
namespace {

class AdControllerFloorTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override { app = &engine.services().Emplace<AppAnalyticsService>(); }
  AppAnalyticsService* app = nullptr;
};

TEST_F(AdControllerFloorTest, ACustomEventWithoutTheAnalyticsManagerIsLoggedAndSkipped) {
  auto& ad = engine.CreateObject("AdController").AddComponent<AdController>();
  ad.CustomFirebaseEvent("PlayButton_in_MainMenu");
  EXPECT_TRUE(app->Sent().empty());
  ASSERT_FALSE(logLines.empty());
  // The guard's message must be the last line logged, so nothing further ran for the skipped
  // event.
  EXPECT_NE(logLines.back().find("Guard failed: fbhandler"), std::string::npos);

  ad.fbhandler = ad.gameObject().AddComponent<ZorvAnalysisManager>().HandleAs<ZorvAnalysisManager>();
  ad.CustomFirebaseEvent("PlayButton_in_MainMenu");
  ASSERT_EQ(app->Sent().size(), 1u);
  EXPECT_EQ(app->Sent()[0].name, "PlayButton_in_MainMenu");
}

TEST_F(AdControllerFloorTest, ASecondControllerRemovesItselfAndTheFirstKeepsItsPlace) {
  auto& first = engine.CreateObject("AdController").AddComponent<AdController>();
  engine.CreateObject("AdController copy").AddComponent<AdController>();
  // The second controller's object is looked up only after a full frame, which gives its removal
  // time to take effect.
  engine.RunFrame();
  EXPECT_EQ(AdController::instance.Get(), &first);
  EXPECT_EQ(engine.FindObject("AdController copy"), nullptr);
  static_assert(std::is_same_v<AdController::AdType, AdType>);
  EXPECT_EQ(AdTypeName(AdController::AdType::STATIC), "STATIC");
}

}  // namespace
}  // namespace zorv
