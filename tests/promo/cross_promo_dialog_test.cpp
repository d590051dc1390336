// The promotion dialog: rotation, one dialog at a time, the rewarded countdown in real time,
// what closing hands back to the game, placement beside the native banner, the store page.
#include <gtest/gtest.h>

#include "promo/store_page.h"
#include "promo_fixture.h"

namespace zorv::testing {
namespace {

using PromoDialogTest = PromoFixture;

TEST_F(PromoDialogTest, FourRequestsClosedInBetweenShowCardsZeroOneTwoZero) {
  // The cast converts the manager to the hook base class first, so both sides of the comparison
  // have the same pointer type.
  ASSERT_EQ(ad->crossPromoManager.Get(), static_cast<CrossPromoHook*>(manager));
  std::vector<std::string> titles;
  // One request more than there are cards, so that the fourth has to wrap round to the first.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(ad->ShowCrossPromo(false));
    titles.push_back(PartAs<Text>("txt_Title")->text);
    ASSERT_TRUE(Press("btn_Cross"));
    // Closing destroys the dialog at the end of the frame. Without this frame the next request
    // would find it still open and return false.
    engine.RunFrame();
    ASSERT_EQ(Dialog(), nullptr);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Alpha"}));
  EXPECT_EQ(Reports(), std::vector<std::string>(4, "CP_INTERSTITIAL"));
}

// A refused request must leave no trace: the open dialog stays rewarded although the second
// request was not, only the first is reported, and the sequence has moved on by one, so no card is
// skipped.
TEST_F(PromoDialogTest, ARequestWhileOneIsOpenChangesNothing) {
  ASSERT_TRUE(manager->ShowCrossPromotion(true));
  const GameObject* first = Dialog();
  EXPECT_FALSE(manager->ShowCrossPromotion(false));
  EXPECT_FALSE(ad->ShowCrossPromo(false));
  EXPECT_EQ(Dialog(), first);
  EXPECT_TRUE(DialogView()->isRewarded);
  EXPECT_EQ(Reports(), std::vector<std::string>{"CP_REWARD"});
  EXPECT_EQ(CrossPromoManager::seq_CrossPromo, 1);
}

TEST_F(PromoDialogTest, NoCardsOpensNothing) {
  manager->crossPromos.clear();
  EXPECT_FALSE(ad->ShowCrossPromo(true));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(PromoDialogTest, AMissingCardOpensNothingButIsReportedAndPassed) {
  // An empty slot still uses up its turn. The sequence moves from 0 to 1 although nothing opens,
  // so a missing card can't block the ones behind it.
  manager->crossPromos[0] = nullptr;
  EXPECT_FALSE(manager->ShowCrossPromotion(false));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(Reports(), std::vector<std::string>{"CP_INTERSTITIAL"});
  EXPECT_EQ(CrossPromoManager::seq_CrossPromo, 1);
}

// Real time runs while the game stands still: the pause sets the time scale to nearly 0.
TEST_F(PromoDialogTest, RewardedDialogIsLockedForSixRealSecondsThenRewardsOnce) {
  // With game time stopped, a countdown that used scaled time would never leave its first value.
  engine.clock().SetTimeScale(0);
  ASSERT_TRUE(ad->ShowCrossPromo(true));
  engine.RunFrame();
  struct Step {
    double at;
    const char* timer;
  };
  // Samples fall in the middle of each second, away from the moment the text changes. The count
  // starts from 6, so half a second in it already reads 5, and 0s is shown for the last locked
  // second.
  const Step steps[] = {{0.5, "REWARD IN 5s"}, {1.5, "REWARD IN 4s"}, {2.5, "REWARD IN 3s"},
                        {3.5, "REWARD IN 2s"}, {4.5, "REWARD IN 1s"}, {5.5, "REWARD IN 0s"}};
  double now = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    // The times in the table are counted from the start, so only the difference to the previous
    // sample is run.
    engine.RunSeconds(s.at - now);
    now = s.at;
    EXPECT_EQ(PartAs<Text>("rewardedTimer")->text, s.timer);
    EXPECT_TRUE(Part("rewardedTimer")->ActiveInHierarchy());
    EXPECT_FALSE(Part("closeText")->ActiveInHierarchy());
    EXPECT_FLOAT_EQ(PartAs<Image>("crossImage")->color.a, 0.5f);
    // While the lock holds, a press on either close control is refused and returns false; the
    // reward count checked after the loop confirms that nothing got through.
    EXPECT_FALSE(Press("btn_Cross"));
    EXPECT_FALSE(Press("btn_cross_Menu"));
  }
  EXPECT_EQ(closes->rewards, 0);
  // Brings the total to 6.1 seconds, just past the six-second lock.
  engine.RunSeconds(0.6);
  EXPECT_FALSE(Part("rewardedTimer")->ActiveInHierarchy());
  EXPECT_FALSE(Part("giftIcon")->ActiveInHierarchy());
  EXPECT_TRUE(Part("closeText")->ActiveInHierarchy());
  EXPECT_FLOAT_EQ(PartAs<Image>("crossImage")->color.a, 1.0f);
  EXPECT_TRUE(Press("btn_Cross"));
  engine.RunFrame();
  // The reward is granted on closing, not when the countdown ends.
  EXPECT_EQ(closes->rewards, 1);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_TRUE(AdConstants::IsAdWasShowing);
}

TEST_F(PromoDialogTest, ClosingANonRewardedDialogContinuesAsTheAdItStandsInFor) {
  struct Case {
    AdType asked;
    int staticClosed, videoClosed;
  };
  // An open ad has neither callback to continue, so both counts stay at 0 for it.
  const Case cases[] = {{AdType::STATIC, 1, 0}, {AdType::INTERSTITIAL, 0, 1}, {AdType::OPEN_AD, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(AdTypeName(c.asked));
    closes->Clear();
    // Set before the dialog is requested, as the type asked for decides which closed callback
    // follows.
    ad->cur_AdType = c.asked;
    ASSERT_TRUE(ad->ShowCrossPromo(false));
    EXPECT_FALSE(Part("rewardedTimer")->ActiveInHierarchy());
    EXPECT_TRUE(PartAs<Button>("btn_Cross")->Pressable());
    ASSERT_TRUE(Press("btn_Cross"));
    engine.RunFrame();
    EXPECT_EQ(closes->staticClosed, c.staticClosed);
    EXPECT_EQ(closes->videoClosed, c.videoClosed);
    EXPECT_EQ(closes->rewards, 0);
  }
}

// Both close controls, or one tapped twice before the deferred destroy: one close, one grant.
TEST_F(PromoDialogTest, ADialogClosesOnce) {
  struct Case {
    const char* name;
    std::vector<const char*> presses;
  };
  const Case cases[] = {{"both close controls", {"btn_Cross", "btn_cross_Menu"}},
                        {"double tap", {"btn_Cross", "btn_Cross"}},
                        {"menu close twice", {"btn_cross_Menu", "btn_cross_Menu"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool rewarded : {true, false}) {
      SCOPED_TRACE(rewarded ? "rewarded" : "static");
      closes->Clear();
      ad->cur_AdType = AdType::STATIC;
      ASSERT_TRUE(ad->ShowCrossPromo(rewarded));
      // Long enough to unlock a rewarded dialog; a static one can be closed from the start, so the
      // wait makes no difference there.
      engine.RunSeconds(6.1);
      // The buttons as the player's finger finds them: still on screen until the frame ends.
      std::vector<Button*> buttons;
      for (const char* p : c.presses) buttons.push_back(PartAs<Button>(p));
      // Both presses are accepted, the second too, so the counts below hold only if closing itself
      // takes effect once. No frame may run between them, or the dialog would already be
      // destroyed.
      for (Button* b : buttons) ASSERT_TRUE(b->Press());
      engine.RunFrame();
      EXPECT_EQ(closes->rewards, rewarded ? 1 : 0);
      EXPECT_EQ(closes->staticClosed, rewarded ? 0 : 1);
      EXPECT_EQ(Dialog(), nullptr);
    }
  }
}

TEST_F(PromoDialogTest, WithoutAnAdControllerClosingOnlyDestroysTheDialog) {
  // Opened through the manager directly, because the controller is about to be destroyed while the
  // dialog stays up.
  ASSERT_TRUE(manager->ShowCrossPromotion(false));
  engine.Destroy(*ad);
  engine.RunFrame();
  // Checks the precondition: the static instance has to test false once the controller is gone, or
  // the close below would still find it.
  ASSERT_FALSE(AdController::instance);
  ASSERT_TRUE(Press("btn_Cross"));
  engine.RunFrame();
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(closes->staticClosed + closes->videoClosed + closes->rewards, 0);
}

TEST_F(PromoDialogTest, GetOpensTheStorePageAndKeepsTheDialogOpen) {
  ASSERT_TRUE(ad->ShowCrossPromo(false));
  ASSERT_TRUE(Press("btn_Get"));
  engine.RunFrame();
  // The whole list is compared, so a second link opened by the same press would fail too.
  EXPECT_EQ(engine.application().OpenedUrls(), std::vector<std::string>{"market://details?id=com.zorv.alpha"});
  EXPECT_NE(Dialog(), nullptr);
}

// Card data becomes a link only as a package id.
TEST(StorePageLink, OnlyAPackageIdBecomesALink) {
  struct Case {
    std::string id;
    std::optional<std::string> link;
  };
  // The accepted ids consist of letters, digits, dots and underscores. The refused ones each break
  // that form: an added query parameter, a space, a trailing newline or a slash would otherwise
  // end up inside the link.
  const Case cases[] = {
      {"com.zorv.alpha", "market://details?id=com.zorv.alpha"},
      {"com.Zorv_Games.app2", "market://details?id=com.Zorv_Games.app2"},
      {"", std::nullopt},
      {"https://example.com/x", std::nullopt},
      {"com.zorv.alpha&referrer=x", std::nullopt},
      {"com.zorv alpha", std::nullopt},
      {"com.zorv.alpha\n", std::nullopt},
      {"../../etc", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(StoreAppPageLink(c.id), c.link);
  }
}

TEST_F(PromoDialogTest, ACardWithABadPackageIdOpensNoPage) {
  manager->crossPromos = {Card("Evil", "javascript:alert(1)")};
  ASSERT_TRUE(ad->ShowCrossPromo(false));
  // The button still accepts the press; it is the link that is refused, so no page opens.
  ASSERT_TRUE(Press("btn_Get"));
  EXPECT_TRUE(engine.application().OpenedUrls().empty());
}

TEST(CrossPromoPlacement, LandscapeLeftMovesAsideFromACornerBannerElseCentresAndHidesIt) {
  using O = ScreenOrientation;
  using P = AdPosition;
  struct Case {
    O orientation;
    P banner;
    CrossPromoPlacement want;
  };
  // The values are the anchor point as a fraction of the screen, the horizontal offset from it,
  // and whether the native banner is to be hidden.
  const CrossPromoPlacement centred{{0.5f, 0.5f}, 0, true};
  // The dialog goes to the side opposite the banner, with an offset pointing inwards: a banner at
  // bottom left gives the right edge and -60, one at bottom right the left edge and 60. Every
  // other combination here falls back to the centre.
  const Case cases[] = {
      {O::LandscapeLeft, P::BottomLeft, {{1, 0.5f}, -60, false}},
      {O::LandscapeLeft, P::BottomRight, {{0, 0.5f}, 60, false}},
      {O::LandscapeLeft, P::Bottom, centred},
      {O::LandscapeLeft, P::TopLeft, centred},
      {O::LandscapeRight, P::BottomLeft, centred},
      {O::Portrait, P::BottomLeft, centred},
      {O::Portrait, P::BottomRight, centred},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(OrientationName(c.orientation)) + " " + std::string(AdPositionName(c.banner)));
    EXPECT_EQ(PlaceCrossPromoDialog(c.orientation, c.banner), c.want);
  }
}

TEST_F(PromoDialogTest, LandscapeLeftWithTheNativeBannerBottomLeftHugsTheRightEdgeAndKeepsTheBanner) {
  ASSERT_TRUE(ad->ShowCrossPromo(false));
  auto* panel = PartAs<PanelLayout>("crossPromoObj");
  ASSERT_TRUE(panel->gameObject().ActiveInHierarchy());
  // With both anchors and the pivot on the middle of the right edge, the offset of -60 puts the
  // panel's own right edge 60 units inside its parent's.
  EXPECT_EQ(panel->anchorMin, (PanelPoint{1, 0.5f}));
  EXPECT_EQ(panel->anchorMax, (PanelPoint{1, 0.5f}));
  EXPECT_EQ(panel->pivot, (PanelPoint{1, 0.5f}));
  EXPECT_EQ(panel->anchoredPosition, (PanelPoint{-60, 0}));
  // Raises the banner's show event while the dialog is open; as this placement leaves room for the
  // banner, no hide may follow.
  AdListeners::NativeBannerShow();
  EXPECT_EQ(ad->nativeHides, 0);
}

class PortraitPromoDialogTest : public PromoFixture {
 protected:
  // Replaces the fixture's default set-up, so the scene is built once, already in portrait, where
  // the dialog is centred.
  void SetUp() override { Build(ScreenOrientation::Portrait); }
};

TEST_F(PortraitPromoDialogTest, TheNativeBannerStaysHiddenWhileTheDialogIsOpenAlsoWhenItArrivesMeanwhile) {
  ASSERT_TRUE(ad->ShowCrossPromo(false));
  auto* panel = PartAs<PanelLayout>("crossPromoObj");
  EXPECT_EQ(panel->pivot, (PanelPoint{0.5f, 0.5f}));
  EXPECT_EQ(panel->anchoredPosition, (PanelPoint{0, 0}));
  // Opening may itself hide the banner, so later counts are taken relative to this value.
  const int hidesAtOpen = ad->nativeHides;
  AdListeners::NativeBannerShow();  // a native banner became ready and showed meanwhile
  EXPECT_EQ(ad->nativeHides, hidesAtOpen + 1);
  ASSERT_TRUE(Press("btn_Cross"));
  engine.RunFrame();
  // Once the dialog is destroyed, the same event must no longer cause a hide, otherwise the banner
  // would stay away for the rest of the game.
  AdListeners::NativeBannerShow();
  EXPECT_EQ(ad->nativeHides, hidesAtOpen + 1);
}

}  // namespace
}  // namespace zorv::testing
