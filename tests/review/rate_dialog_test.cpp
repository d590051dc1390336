// The rate prompt as the game carries it: the review notification opens the dialog template of
// the screen's orientation, the stars light up to the tapped one, a high rating asks for the
// review and is remembered, and closing gives back the time scale the dialog found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_keys.h"
#include "ads/ad_controller.h"
#include "ads/in_app_review_hook.h"
#include "ads/plugin_callbacks_test.h"
#include "content/review_templates.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/services/device_info.h"
#include "platform/services/progress_store.h"
#include "platform/world/ui.h"
#include "review/native_android_rate_dialog_listener.h"

namespace zorv {
namespace {

constexpr const char* kLandscape = "NativeAndroidRateDialogMenu";
constexpr const char* kPortrait = "PotraitNativeAndroidRateDialogMenu";

// Takes the place of the store review: a request is only counted, so a test can tell one request
// from none or two.
class ReviewRecorder : public Component, public InAppReviewHook {
 public:
  void showRateMenu() override { ++requests; }
  int requests = 0;
};

class RateDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = &engine.services().Emplace<DeviceInfo>();
    DeviceProfile profile = device->Device();
    // The dialog's title is expected to end in this name, so it is set before a prompt can open.
    profile.productName = "Zorv Strike";
    device->SetDevice(profile);
    RegisterRateDialogTemplates(engine.resources());
    GameObject& root = engine.CreateObject("AdController");
    ad = &root.AddComponent<AdController>();
    review = &root.AddComponent<ReviewRecorder>();
    ad->iapInstance = review->HandleAs<InAppReviewHook>();
    engine.CreateObject("PluginCallbacksTest").AddComponent<PluginCallbacksTest>();
    engine.RunFrame();
  }
  void SetOrientation(ScreenOrientation orientation) {
    // Works on a copy of the current profile, so everything but the orientation stays as it was.
    ScreenProfile screen = device->Screen();
    screen.orientation = orientation;
    device->SetScreen(screen);
  }
  // Asks for the prompt as the controller does and lets the dialog start.
  GameObject* Prompt() {
    // The notification is followed by one frame, after which the dialog is looked up under both
    // names, landscape first. The result is nullptr when no dialog opened, which is how the tests
    // see that a rated game is not asked again.
    AdListeners::PromptRateMenu();
    engine.RunFrame();
    GameObject* dialog = engine.FindObject(kLandscape);
    return dialog ? dialog : engine.FindObject(kPortrait);
  }
  static bool Press(GameObject& dialog, const std::string& name) {
    GameObject* object = dialog.FindDescendant(name);
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    return button && button->Press();
  }
  static int LitStars(GameObject& dialog) {
    // The dialog must carry the listener, since the result is not checked. A star counts as lit
    // when its sprite is the active one.
    auto* listener = dialog.GetComponent<NativeAndroidRateDialogListener>();
    int lit = 0;
    for (const auto& star : listener->stars) lit += star->sprite == listener->activeStar ? 1 : 0;
    return lit;
  }
  static bool FinalPanelShown(GameObject& dialog) { return dialog.FindDescendant("finalPanel")->ActiveSelf(); }
  // 1 means the game may still ask and 0 that it is rated; a key never stored reads as 1.
  [[nodiscard]] int RateFlag() { return engine.store().GetInt(adkeys::kRateKey, 1); }

  Engine engine;
  DeviceInfo* device = nullptr;
  AdController* ad = nullptr;
  ReviewRecorder* review = nullptr;
};

TEST_F(RateDialogTest, OpensPausedWithTheTitleAndTheRateControlShut) {
  // Set by hand so that the 0 read below can only come from the dialog.
  engine.clock().SetTimeScale(1);
  GameObject* dialog = Prompt();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(engine.clock().TimeScale(), 0);
  EXPECT_EQ(dialog->FindDescendant("Title")->GetComponent<Text>()->text, "Enjoying Zorv Strike");
  EXPECT_FALSE(dialog->FindDescendant("rateButton")->GetComponent<Button>()->Pressable());
  EXPECT_FALSE(FinalPanelShown(*dialog));
  EXPECT_EQ(LitStars(*dialog), 0);
}

TEST_F(RateDialogTest, TheTemplateFollowsTheScreensOrientation) {
  const std::pair<ScreenOrientation, const char*> cases[] = {
      {ScreenOrientation::Portrait, kPortrait},
      {ScreenOrientation::LandscapeLeft, kLandscape},
  };
  for (const auto& [orientation, name] : cases) {
    SCOPED_TRACE(name);
    // Set before the prompt, because the template is picked when the dialog opens.
    SetOrientation(orientation);
    GameObject* dialog = Prompt();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Name(), name);
    // Both layouts carry the same controls.
    for (const char* child : {"0", "1", "2", "3", "4", "rateButton", "exitButton", "finalPanel"})
      EXPECT_NE(dialog->FindDescendant(child), nullptr) << child;
    // Leaves the scene empty for the next case. Prompt looks for the landscape name first, so with
    // the cases in the other order a dialog left open would be returned in place of the portrait
    // one.
    ASSERT_TRUE(Press(*dialog, "exitButton"));
    engine.RunFrame();
  }
}

TEST_F(RateDialogTest, ATappedStarLightsUpToItselfAndOnlyAHighRatingIsRemembered) {
  struct Case {
    const char* star;
    int lit;
    bool reviewPanel;
    int flagAfterRate;
  };
  // The star names count from zero, so tapping "3" lights 3 + 1 = 4 stars. The line between a low
  // and a high rating runs between "2" and "3": from four stars on, the final panel shows and the
  // flag drops to 0.
  const Case cases[] = {
      {"0", 1, false, 1}, {"1", 2, false, 1}, {"2", 3, false, 1}, {"3", 4, true, 0}, {"4", 5, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("star ") + c.star);
    // The case for star "3" leaves the flag at 0; without this reset the case for "4" would get no
    // dialog at all.
    engine.store().SetInt(adkeys::kRateKey, 1);
    review->requests = 0;
    GameObject* dialog = Prompt();
    ASSERT_NE(dialog, nullptr);
    // Copied now, because the dialog is gone by the time the name is used to look for it.
    const std::string name = dialog->Name();
    ASSERT_TRUE(Press(*dialog, c.star));
    EXPECT_EQ(LitStars(*dialog), c.lit);
    EXPECT_TRUE(dialog->FindDescendant("rateButton")->GetComponent<Button>()->Pressable());
    EXPECT_EQ(FinalPanelShown(*dialog), c.reviewPanel);

    ASSERT_TRUE(Press(*dialog, "rateButton"));
    engine.RunFrame();
    EXPECT_EQ(engine.FindObject(name), nullptr) << "the dialog closes either way";
    EXPECT_EQ(RateFlag(), c.flagAfterRate);
    EXPECT_EQ(review->requests, c.flagAfterRate == 0 ? 1 : 0);
    // Rated: the prompt never comes again; not rated: it can.
    GameObject* again = Prompt();
    EXPECT_EQ(again != nullptr, c.flagAfterRate == 1);
    // The second dialog is only there after a low rating, and it has to be closed before the next
    // case opens its own.
    if (again) {
      ASSERT_TRUE(Press(*again, "exitButton"));
      engine.RunFrame();
    }
  }
}

TEST_F(RateDialogTest, ALowerStarAfterAHigherOneDimsTheStarsAboveItAndTheReviewPanelStays) {
  GameObject* dialog = Prompt();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Press(*dialog, "4"));
  ASSERT_TRUE(Press(*dialog, "1"));
  EXPECT_EQ(LitStars(*dialog), 2);
  auto* listener = dialog->GetComponent<NativeAndroidRateDialogListener>();
  EXPECT_EQ(listener->index, 1);
  // Index 1 lights stars 0 and 1, so stars 2 to 4, lit by the first tap, must be back to the
  // passive sprite.
  for (std::size_t i = 2; i < listener->stars.size(); ++i) EXPECT_EQ(listener->stars[i]->sprite, listener->passiveStar);
  EXPECT_TRUE(FinalPanelShown(*dialog));
  // The rating that counts is the last one: two stars, not rated.
  ASSERT_TRUE(Press(*dialog, "rateButton"));
  EXPECT_EQ(RateFlag(), 1);
}

TEST_F(RateDialogTest, ClosingGivesBackTheTimeScaleTheDialogFound) {
  struct Case {
    double found;
    const char* star;  // nullptr: closed with the later control
  };
  // 0.0001 is the game's pause; 0.5 a slowed moment: neither may come back as 1.
  const Case cases[] = {{1.0, "4"}, {1.0, nullptr}, {0.5, "4"}, {0.5, "1"}, {0.5, nullptr}, {0.0001, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.found) + (c.star ? std::string(" rated ") + c.star : std::string(" later")));
    // The cases that rate with "4" store 0, which would keep the prompt from opening in the cases
    // after them.
    engine.store().SetInt(adkeys::kRateKey, 1);
    engine.clock().SetTimeScale(c.found);
    GameObject* dialog = Prompt();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(engine.clock().TimeScale(), 0);
    if (c.star) {
      ASSERT_TRUE(Press(*dialog, c.star));
      ASSERT_TRUE(Press(*dialog, "rateButton"));
    } else {
      ASSERT_TRUE(Press(*dialog, "exitButton"));
    }
    // Checked twice: here the press itself must have restored the scale, and after the frame the
    // dialog's removal must not have changed it again.
    EXPECT_DOUBLE_EQ(engine.clock().TimeScale(), c.found);
    engine.RunFrame();
    EXPECT_DOUBLE_EQ(engine.clock().TimeScale(), c.found);
  }
}

// The newer dialog opens while the older one already holds the time scale at 0, so 0 is what it
// finds. If each simply put back what it found, closing the older first would give 1 and then 0,
// and the game would stay frozen. Both orders must end at 1.
TEST_F(RateDialogTest, TwoDialogsOpenAtOnceLeaveTheGameRunningWhicheverClosesLast) {
  for (const bool newerFirst : {true, false}) {
    SCOPED_TRACE(newerFirst ? "newer closed first" : "older closed first");
    engine.clock().SetTimeScale(1);
    GameObject* older = Prompt();
    GameObject* newer = nullptr;
    // Prompt is not used for the second dialog because it looks up by name, and both dialogs share
    // one; it could return the older again.
    AdListeners::PromptRateMenu();
    engine.RunFrame();
    // The newer dialog is told apart as the one with a listener that is not the older object.
    for (auto* d : engine.FindObjectsOfType<NativeAndroidRateDialogListener>())
      if (&d->gameObject() != older) newer = &d->gameObject();
    ASSERT_TRUE(older && newer);
    ASSERT_TRUE(Press(newerFirst ? *newer : *older, "exitButton"));
    ASSERT_TRUE(Press(newerFirst ? *older : *newer, "exitButton"));
    engine.RunFrame();
    EXPECT_EQ(engine.clock().TimeScale(), 1);
  }
}

TEST_F(RateDialogTest, ADialogGoneWithItsSceneLeavesTheGameRunning) {
  struct Case {
    double found;
    double setByTheTrip;  // 0: the scene change leaves the time scale alone
    double expected;
  };
  // A trip that sets its own time scale (the HUD's ways out run at 1) keeps it.
  const Case cases[] = {{1.0, 0, 1.0}, {0.5, 0, 0.5}, {0.0001, 1.0, 1.0}};
  engine.AddScene("Menu", [](Engine&) {});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.found));
    engine.clock().SetTimeScale(c.found);
    ASSERT_NE(Prompt(), nullptr);
    // Comes after the dialog has paused the game and before the scene change, so it is the later
    // decision and has to win.
    if (c.setByTheTrip != 0) engine.clock().SetTimeScale(c.setByTheTrip);
    ASSERT_TRUE(engine.LoadScene("Menu"));
    engine.RunFrames(2);
    EXPECT_EQ(engine.FindObject(kLandscape), nullptr);
    EXPECT_DOUBLE_EQ(engine.clock().TimeScale(), c.expected);
  }
}

TEST_F(RateDialogTest, AHighRatingWithoutAReviewHookIsStillRemembered) {
  // The recorder stays in the scene but is no longer linked, so its count must stay 0 while the
  // rating is still stored.
  ad->iapInstance = {};
  GameObject* dialog = Prompt();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Press(*dialog, "3"));
  ASSERT_TRUE(Press(*dialog, "rateButton"));
  EXPECT_EQ(RateFlag(), 0);
  EXPECT_EQ(review->requests, 0);
}

}  // namespace
}  // namespace zorv
