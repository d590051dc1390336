// Where the game asks for a rating: a second after a won level's panel shows, the rate dialog
// opens over it; once the game is rated, later wins ask nothing.
#include <gtest/gtest.h>

#include <string>

#include "ad_policy/ad_keys.h"
#include "ads/plugin_callbacks_test.h"
#include "flow/current_scene_change_details.h"
#include "flow/game_play_hud.h"
#include "flow/progress_keys.h"
#include "game_fixture.h"
#include "platform/services/progress_store.h"
#include "platform/world/ui.h"

namespace zorv::testing {
namespace {

constexpr const char* kDialog = "NativeAndroidRateDialogMenu";

class RatePromptInGameTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    currentSceneChangeDetails::firstOpen = false;
    AddAdController();
    engine.CreateObject("PluginCallbacksTest").AddComponent<PluginCallbacksTest>();
  }
  GamePlayHud& Win(int level) {
    engine.store().SetInt(keys::kMode, 1);
    engine.store().SetInt(keys::kSelectedLevel, level);
    Start("GamePlay 3-New");
    engine.RunFrame();
    auto* hud = engine.FindObjectOfType<GamePlayHud>();
    EXPECT_NE(hud, nullptr);
    hud->ShowLevelCompleteDialog();
    return *hud;
  }
  bool Press(std::string_view name) {
    GameObject* dialog = engine.FindObject(kDialog);
    GameObject* object = dialog ? dialog->FindDescendant(name) : nullptr;
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    return button && button->Press();
  }
};

TEST_F(RatePromptInGameTest, AWonLevelAsksForARatingASecondLaterUntilTheGameIsRated) {
  Win(0);
  RunSeconds(0.9);
  EXPECT_EQ(engine.FindObject(kDialog), nullptr);
  RunSeconds(0.2);
  ASSERT_NE(engine.FindObject(kDialog), nullptr);
  EXPECT_EQ(engine.clock().TimeScale(), 0);

  // Put off: the next win asks again.
  ASSERT_TRUE(Press("exitButton"));
  EXPECT_EQ(engine.clock().TimeScale(), 1);
  Win(1);
  RunSeconds(1.1);
  ASSERT_NE(engine.FindObject(kDialog), nullptr);

  ASSERT_TRUE(Press("4"));
  ASSERT_TRUE(Press("rateButton"));
  EXPECT_EQ(engine.store().GetInt(adkeys::kRateKey, 1), 0);
  Win(2);
  RunSeconds(2.0);
  EXPECT_EQ(engine.FindObject(kDialog), nullptr);
}

}  // namespace
}  // namespace zorv::testing
