// The image and video widgets: their real-time cycles, skipping installed apps, going away when
// every app is installed, and the shared rotation indices on lists of other lengths.
#include <gtest/gtest.h>

#include "platform/world/video_player.h"
#include "promo/ad_widget.h"
#include "promo/rotation.h"
#include "promo/video_ad_widget.h"
#include "promo_fixture.h"

namespace zorv::testing {
namespace {

// Builds widgets on the fixture's engine, device and cards. A widget picks its entry when its
// first frame runs, not when the component is added, so a test must set the installed packages,
// the shared index and the list before it calls RunFrame.
class PromoWidgetTest : public PromoFixture {
 protected:
  // Each call gives the whole list; nothing carries over from an earlier call. The case table
  // below relies on this: alpha, installed in its first row, has to be free again in the second.
  void Install(std::vector<std::string> packages) { device->SetInstalledPackages({std::move(packages), false}); }
  AdWidget& CardWidget() {
    GameObject& root = AddCrossPromoWidget(engine, nullptr);
    return *root.GetComponent<AdWidget>();
  }
  // The custom flag and list are filled in after the component exists but before any frame, so the
  // widget starts on this list and not on the manager's cards.
  AdWidget& CustomWidget(std::vector<CustomAdWidget> ads) {
    AdWidget& w = CardWidget();
    w.isCustomWidget = true;
    w.customAds = std::move(ads);
    return w;
  }
  // All three parts must be active along with their parents. The clickable button is left out
  // because it comes on earlier than these do.
  [[nodiscard]] static bool Shown(const AdWidget& w) {
    return w.renderImage->gameObject().ActiveInHierarchy() && w.adLogo->ActiveInHierarchy() &&
           w.downloadButton->gameObject().ActiveInHierarchy();
  }
};

TEST_F(PromoWidgetTest, TheImageCycleRunsInRealTimeAndRotatesThroughTheCards) {
  AdWidget& w = CardWidget();
  // Game time stands still from here on, so whatever moves in this test is driven by real time.
  engine.clock().SetTimeScale(0);
  engine.RunFrame();                    // started: the first card is chosen
  EXPECT_EQ(w.appId, "com.zorv.beta");  // the shared index advances before it is read
  EXPECT_EQ(w.renderImage->sprite, "Beta_promo");
  EXPECT_FALSE(w.clickableButton->gameObject().ActiveInHierarchy());
  // At 0.25 s only the click area is on; by 1.25 s the picture, logo and download button have
  // joined it.
  engine.RunSeconds(0.25);
  EXPECT_TRUE(w.clickableButton->gameObject().ActiveInHierarchy());
  EXPECT_FALSE(Shown(w));
  engine.RunSeconds(1.0);
  EXPECT_TRUE(Shown(w));
  // 61.25 s in, the first cycle is over: the index went from 1 to 2, which is Gamma, and the parts
  // are hidden again for the new cycle.
  engine.RunSeconds(60.0);
  EXPECT_FALSE(Shown(w));
  EXPECT_EQ(w.appId, "com.zorv.gamma");

  // The press must follow the card now chosen, not the one the widget started with.
  ASSERT_TRUE(w.clickableButton->Press());
  EXPECT_EQ(engine.application().OpenedUrls(), std::vector<std::string>{"market://details?id=com.zorv.gamma"});
  EXPECT_EQ(Reports(), std::vector<std::string>{"CP_WIDGET"});
}

TEST_F(PromoWidgetTest, AnInstalledNextCardGivesWayToTheFirstCardNotInstalled) {
  struct Case {
    const char* name;
    std::vector<std::string> installed;
    std::int32_t seq;
    const char* shown;  // nullptr: the widget removed itself
  };
  // In the second row the index goes from 0 to 1, Beta is installed, and Alpha is shown rather
  // than Gamma: the search restarts at the front of the list instead of going on from the card it
  // refused. In the third row 1 becomes 2, Gamma and Alpha are both installed, and Beta is left.
  const Case cases[] = {
      {"next not installed", {"com.zorv.alpha"}, 0, "com.zorv.beta"},
      {"next installed", {"com.zorv.beta"}, 0, "com.zorv.alpha"},
      {"next and first installed", {"com.zorv.alpha", "com.zorv.gamma"}, 1, "com.zorv.beta"},
      {"all installed", {"com.zorv.alpha", "com.zorv.beta", "com.zorv.gamma"}, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install(c.installed);
    CrossPromoManager::seq_CrossPromo = c.seq;
    AdWidget& w = CardWidget();
    // Taken before the frames run: a widget that removes itself leaves the reference w dangling,
    // while the handle then tests false.
    const Handle<GameObject> object = w.gameObject().GetHandle();
    engine.RunFrames(2);
    if (c.shown == nullptr) {
      EXPECT_FALSE(object);
      EXPECT_TRUE(engine.application().OpenedUrls().empty());
    } else {
      ASSERT_TRUE(object);
      EXPECT_EQ(w.appId, c.shown);
      engine.Destroy(*object);
      engine.RunFrame();
    }
  }
}

// An empty package id gives nothing to look up, so the entry stays eligible and appId is left
// empty.
TEST_F(PromoWidgetTest, AnEntryWithoutAPackageIdIsShownWithoutACheck) {
  Install({"com.zorv.a"});
  AdWidget& w = CustomWidget({{"a_render", "com.zorv.a", ""}, {"house_render", "", ""}});
  engine.RunFrame();
  EXPECT_EQ(w.renderImage->sprite, "house_render");
  EXPECT_EQ(w.appId, "");
}

// One index for every widget, lists of different lengths: each reduces it by its own length.
TEST_F(PromoWidgetTest, TheSharedIndexLeftByALongerListStaysInsideAShorterOne) {
  AdWidget::customWidetSequence = 4;  // where a widget with five entries left it
  AdWidget& w = CustomWidget({{"first", "com.zorv.first", ""}, {"second", "com.zorv.second", ""}});
  engine.RunFrame();
  EXPECT_EQ(w.appId, "com.zorv.second");  // 4 is entry 0 of two; the next is 1
  EXPECT_EQ(AdWidget::customWidetSequence, 1);

  // 7 is entry 1 of two cards, so the widget advances to 0 and shows Alpha.
  CrossPromoManager::seq_CrossPromo = 7;
  manager->crossPromos.resize(2);
  AdWidget& cards = CardWidget();
  engine.RunFrame();
  EXPECT_EQ(cards.appId, "com.zorv.alpha");
  // Set again because the widget has moved it. The dialog reads first and advances afterwards: 7
  // gives entry 1, Beta, and leaves 0 behind.
  CrossPromoManager::seq_CrossPromo = 7;
  EXPECT_TRUE(ad->ShowCrossPromo(false));  // the dialog reads the index the same way
  EXPECT_EQ(PartAs<Text>("txt_Title")->text, "Beta");
  EXPECT_EQ(CrossPromoManager::seq_CrossPromo, 0);
}

TEST_F(PromoWidgetTest, AnEmptyListHidesTheWidget) {
  struct Case {
    const char* name;
    bool custom;
  };
  for (const Case& c : {Case{"custom list", true}, Case{"no cards", false}}) {
    SCOPED_TRACE(c.name);
    manager->crossPromos.clear();
    AdWidget& w = c.custom ? CustomWidget({}) : CardWidget();
    // Two seconds is past the point where a filled widget shows its parts, so their absence is not
    // a matter of looking too early.
    engine.RunSeconds(2);
    EXPECT_FALSE(w.gameObject().ActiveSelf());
    EXPECT_FALSE(Shown(w));
  }
}

TEST(PromoRotation, NextAndIndexWrapWithinTheList) {
  struct Case {
    std::int32_t seq;
    std::size_t length;
    std::int32_t next;
    std::size_t index;
  };
  // 5 of 3 reduces to entry 2, whose successor wraps to 0. The -1 row needs more than the %
  // operator, which would give -1 in C++: it has to come out as entry 2, with 0 next.
  const Case cases[] = {{0, 3, 1, 0}, {2, 3, 0, 2}, {5, 3, 0, 2}, {-1, 3, 0, 2}, {0, 1, 0, 0}, {9, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seq) + " of " + std::to_string(c.length));
    EXPECT_EQ(NextInRotation(c.seq, c.length), c.next);
    EXPECT_EQ(IndexInRotation(c.seq, c.length), c.index);
  }
}

class VideoWidgetTest : public PromoWidgetTest {
 protected:
  // Wires by hand the children the widget refers to. As with the image widget, the clips must be
  // in place before the first frame.
  VideoAdWidget& Widget(std::vector<CustomVideoWidget> clips) {
    GameObject& root = engine.CreateObject("VideoWidget");
    auto& w = root.AddComponent<VideoAdWidget>();
    w.videoplayer = root.AddChild("player").AddComponent<VideoPlayer>().HandleAs<VideoPlayer>();
    w.clickableButton = root.AddChild("clickableButton").AddComponent<Button>().HandleAs<Button>();
    w.adAread = root.AddChild("adAread").GetHandle();
    w.videoArea = root.AddChild("videoArea").GetHandle();
    w.customAds = std::move(clips);
    return w;
  }
};

TEST_F(VideoWidgetTest, EachClipPlaysItsLengthInRealTime) {
  Install({"com.zorv.one"});
  // The number beside each clip name is its length in seconds, which sets when the next clip is
  // due.
  VideoAdWidget& w = Widget(
      {{{"one", 3}, "com.zorv.one", ""}, {{"two", 3}, "com.zorv.two", ""}, {{"three", 5}, "com.zorv.three", ""}});
  engine.clock().SetTimeScale(0);
  engine.RunFrame();
  EXPECT_EQ(w.appId, "com.zorv.two");  // the index advances before it is read
  EXPECT_TRUE(w.videoplayer->IsPlaying());
  engine.RunSeconds(1.1);
  EXPECT_TRUE(w.adAread->ActiveSelf());
  EXPECT_TRUE(w.videoArea->ActiveSelf());
  // 3.1 s in, the third clip has only just begun, so its ad area is still hidden as at the start
  // of a cycle.
  engine.RunSeconds(2.0);  // the 3 s clip has ended
  EXPECT_EQ(w.appId, "com.zorv.three");
  EXPECT_TRUE(w.videoplayer->IsPlaying());
  EXPECT_EQ(w.videoplayer->clip.name, "three");
  EXPECT_FALSE(w.adAread->ActiveSelf());
  ASSERT_TRUE(w.clickableButton->Press());
  EXPECT_EQ(engine.application().OpenedUrls(), std::vector<std::string>{"market://details?id=com.zorv.three"});
}

TEST_F(VideoWidgetTest, AllAppsInstalledRemovesTheWidgetAndAnEmptyListHidesIt) {
  Install({"com.zorv.one"});
  // With one entry the index wraps back to the same clip, and as that app is installed there is no
  // other to fall back on.
  VideoAdWidget& installed = Widget({{{"one", 3}, "com.zorv.one", ""}});
  const Handle<GameObject> gone = installed.gameObject().GetHandle();
  // An empty list only deactivates the object, so this reference can still be used after the
  // frames.
  VideoAdWidget& empty = Widget({});
  engine.RunFrames(2);
  EXPECT_FALSE(gone);
  EXPECT_FALSE(empty.gameObject().ActiveSelf());
}

}  // namespace
}  // namespace zorv::testing
