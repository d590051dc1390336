/*
 * Drives the main menu's controller inside a simulated engine and checks what the player would see
 * and what gets stored. A test seeds the progress store, ad switches or static scene details,
 * loads the menu scene, then calls controller methods or presses buttons. It compares panels,
 * labels, stored values, recorded ad calls and analytics events with the expected ones. The store
 * outlives a scene load, so loops that reopen the menu seed the values they depend on again.
 * Timers and count-ups advance only as a test runs frames or seconds, which lets it check the
 * states just before and after a change.
 */
#include "flow/menu_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "flow/current_scene_change_details.h"
#include "flow/progress_keys.h"
#include "flow/sound_manager.h"
#include "game_fixture.h"
#include "platform/services/progress_store.h"

namespace zorv::testing {
namespace {

using Strings = std::vector<std::string>;

// ShownPanels() reports in this order, so an expected list with two panels has to follow it:
// "mainPnl" comes before "settingPnl".
constexpr const char* kPanels[] = {
    "mainPnl", "EpisodeSelectionPanel", "LevelSelectPnl", "VahicleSelectPnl", "settingPnl", "ExitPanel"};
constexpr const char* kMessage = "warnningEnoughCoinVahicleTxt";

// Adds menu-specific lookups to the game fixture. Objects are found by their scene names, so tests
// see the active state and text of the real scene objects and not the controller's own idea of
// them.
class MenuControllerTest : public GameFixture {
 protected:
  // Loads the scene afresh, so start-up runs again against whatever the store holds at that
  // moment. Seed values before calling it, and drop references to objects of the previous menu. It
  // throws because gtest's ASSERT macros need a function that returns void.
  MenuController& OpenMenu() {
    Start("MainMenu");
    menu = engine.FindObjectOfType<MenuController>();
    if (!menu) throw std::runtime_error("the main menu has no MenuController");
    return *menu;
  }

  // The search has to cover inactive objects as well: Shown() asks about hidden panels, and
  // without them it would throw instead of returning false.
  GameObject& Obj(const std::string& name) {
    GameObject* o = engine.FindObject(name, true);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
  }
  bool Shown(const std::string& name) { return Obj(name).ActiveSelf(); }
  std::string TextOf(const std::string& name) { return Obj(name).GetComponent<Text>()->text; }
  int Int(const std::string& key, int def = 0) { return engine.store().GetInt(key, def); }
  void Press(const std::string& name) { EXPECT_TRUE(Obj(name).GetComponent<Button>()->Press()) << name; }

  Strings ShownPanels() {
    Strings out;
    for (const char* p : kPanels)
      if (Shown(p)) out.emplace_back(p);
    return out;
  }
  // The comparison is by content, since one side is a std::string. A name outside kPanels hides
  // all of the panels.
  void ShowOnly(const std::string& panel) {
    for (const char* p : kPanels) Obj(p).SetActive(panel == p);
  }

  // What a level button shows: "locked", "cleared", "current", "marker" (rewarded unlock), or
  // its raw state when it is none of them.
  std::string LevelState(int i) {
    GameObject& b = Obj("levels[" + std::to_string(i) + "]");
    const bool pressable = b.GetComponent<Button>()->interactable;
    std::string children;
    // Letters are taken by child position, 0 to 3, so the scene must keep the order lock, cleared,
    // current, reward marker.
    for (std::size_t k = 0; k < 4; ++k)
      if (b.Child(k)->ActiveSelf()) children += "LC*R"[k];
    if (!pressable && children == "L") return "locked";
    if (pressable && children == "C") return "cleared";
    if (pressable && children == "*") return "current";
    if (pressable && children == "R") return "marker";
    // A mixed state stays readable in a failure message: a pressable button showing both lock and
    // cleared mark gives "+LC".
    return (pressable ? "+" : "-") + children;
  }
  Strings Grid() {
    Strings out;
    for (int i = 0; i < 10; ++i) out.push_back(LevelState(i));
    return out;
  }
  // The given first buttons, then locked ones.
  static Strings Row(Strings head) {
    // Pads to the grid's ten buttons: {"current", "marker"} becomes those two followed by eight
    // "locked".
    head.resize(10, "locked");
    return head;
  }

  // Belongs to the loaded scene and is replaced by each OpenMenu(). It must not be used once
  // another scene has been loaded.
  MenuController* menu = nullptr;
};

// An empty store is the first run. With no cleared levels, button 0 is current, button 1 carries
// the reward marker and the other eight are locked.
TEST_F(MenuControllerTest, FirstRunGrantsCoinsAndOpensOnlyTheFirstLevel) {
  OpenMenu();
  EXPECT_EQ(Int(keys::kCoins), 1000);
  EXPECT_EQ(Int(keys::kFirtTime), 1);
  EXPECT_EQ(Int(keys::kWasFirstTime), 1);
  for (const char* counter : {"mainCoinTxt", "vahicleCoinTxt", "lvlCoinTxt"})
    EXPECT_EQ(TextOf(counter), "1000") << counter;
  EXPECT_EQ(Grid(), Row({"current", "marker"}));
  // The default of -1 tells a stored 0 apart from a key that was not written.
  EXPECT_EQ(Int(keys::kSelectedLevel, -1), 0);
  EXPECT_EQ(menu->vahicleIndx, 0);
  EXPECT_TRUE(Shown("vahicles[0]"));
  EXPECT_FALSE(Shown("vahicles[1]"));
  EXPECT_TRUE(Shown("SelectBtn"));
  EXPECT_FALSE(Shown("buyBtn"));
  EXPECT_FALSE(Shown("VahiclePrice"));
  EXPECT_FLOAT_EQ(menu->musicSlider->Value(), 1.0f);
  EXPECT_FLOAT_EQ(menu->volumeSlider->Value(), 1.0f);
  EXPECT_EQ(ShownPanels(), Strings{"mainPnl"});
  EXPECT_FALSE(Shown(kMessage));

  // A later visit keeps what the player has and reads the stored volumes.
  engine.store().SetInt(keys::kCoins, 20);
  engine.store().SetFloat(keys::kMusicVolume, 0.25f);
  // Loading again must not repeat the grant: the balance stays at 20 instead of returning to 1000
  // or rising to 1020. Only the music volume was stored, so the other slider keeps its default of
  // 1.
  OpenMenu();
  EXPECT_EQ(TextOf("mainCoinTxt"), "20");
  EXPECT_FLOAT_EQ(menu->musicSlider->Value(), 0.25f);
  EXPECT_FLOAT_EQ(menu->volumeSlider->Value(), 1.0f);
}

// Pressing a marked level requests an ad instead of leaving the menu. The grant comes from the
// callback, which raises the stored progress from 0 to 1, so button 0 turns cleared, 1 current and
// 2 takes the marker.
TEST_F(MenuControllerTest, MarkedLevelAsksForTheUnlockAndTheRewardMovesTheMarkerOn) {
  auto& ad = AddAdController();
  OpenMenu();
  menu->gotoVahicleSelection();
  menu->gotoLevelSelection(1);
  // Drops the calls made by loading and navigation, so the exact comparison below covers the press
  // alone.
  ad.calls.clear();

  Press("levels[1]");
  // A few frames give a delayed scene change the chance to show itself; the menu must still be
  // active afterwards.
  engine.RunFrames(3);
  EXPECT_EQ(Active(), "MainMenu");
  EXPECT_EQ(ad.calls, Strings{"ShowAd(REWARDED_INTERSTITIAL)"});
  EXPECT_EQ(ad.RewardConfirmationText, "Are You Sure You Want To Watch Reward Video Ad? \n To Unlock This Level");
  EXPECT_EQ(menu->levelToUnlockAsReward, 1);

  menu->GiveRewardAfterAd(true);
  EXPECT_EQ(Int(keys::ClearLevelsMode(1)), 1);
  EXPECT_EQ(Grid(), Row({"cleared", "current", "marker"}));
  EXPECT_EQ(Int(keys::kSelectedLevel), 1);
  EXPECT_FALSE(menu->RewardUnlockLevel);
}

// The stored progress must exceed 3. It is checked when the menu is created and again when a level
// reward raises it, so going from 3 to 4 opens free play without reloading the menu.
TEST_F(MenuControllerTest, FreePlayOpensOnceModeOneIsPastItsFourthLevel) {
  AddAdController();
  struct Case {
    const char* name;
    int stored;   // "clearLevelsMode01" when the menu is created
    bool reward;  // then a rewarded unlock of level 4
    bool opens;
  };
  for (const Case& c : {Case{"exactly 3 at creation", 3, false, false}, Case{"4 at creation", 4, false, true},
                        Case{"a level reward reaches 4", 3, true, true}}) {
    SCOPED_TRACE(c.name);
    // An earlier case may have opened free play in the same store, so the lock is put back before
    // the menu reads it.
    engine.store().SetInt(keys::kMode02Unlocked, 0);
    engine.store().SetInt(keys::ClearLevelsMode(1), c.stored);
    OpenMenu();
    if (c.reward) {
      // The requested level number becomes the stored progress: with 3 stored, asking for level 4
      // and confirming the reward writes 4.
      menu->UnlockLevelAsReward(4);
      menu->GiveRewardAfterAd(true);
      EXPECT_EQ(Int(keys::ClearLevelsMode(1)), 4);
    }
    EXPECT_EQ(Int(keys::kMode02Unlocked), c.opens ? 1 : 0);
    EXPECT_EQ(Shown("Mode02LockImage"), !c.opens);
  }
}

// While locked, the entry shows a warning, sends no event and stays in the menu. Once the stored
// flag is 1, the same call on the same menu sets mode 2 and starts the trip.
TEST_F(MenuControllerTest, FreePlayEntryWarnsWhileLockedAndLeavesAtOnceWhenOpen) {
  AddAdController();
  switches["LevelsButtonAd"] = true;  // the free-play trip never asks for the interstitial
  OpenMenu();
  menu->GoToGamePlayForFreeMode();
  EXPECT_TRUE(Shown("Mode02Warning"));
  engine.RunFrames(2);
  EXPECT_EQ(Active(), "MainMenu");
  EXPECT_TRUE(analytics->events.empty());

  engine.store().SetInt(keys::kMode02Unlocked, 1);
  // A non-zero start value proves that free play resets the selected level to 0.
  engine.store().SetInt(keys::kSelectedLevel, 5);
  menu->GoToGamePlayForFreeMode();
  EXPECT_EQ(analytics->events, Strings{"FreePlayMode_Selected"});
  EXPECT_EQ(Int(keys::kMode), 2);
  EXPECT_EQ(Int(keys::kSelectedLevel), 0);
  EXPECT_EQ(currentSceneChangeDetails::sceneName, "GamePlay 3-New");
  EXPECT_FALSE(currentSceneChangeDetails::ShowAd);
  engine.RunFrame();
  EXPECT_EQ(Active(), "Loading");
}

// Checks both sides of the price limit. A balance equal to the price buys and leaves 0 coins; one
// coin less buys nothing, keeps the balance and reports a shortfall of 1.
TEST_F(MenuControllerTest, BuyingWithExactlyThePriceAndWithOneCoinShort) {
  OpenMenu();
  // The price comes from the scene's own data, so the cases still sit on the limit if that price
  // changes. The menu has to be open first to read it.
  const int price = menu->vahiclePricesValue.at(2);
  struct Case {
    int coins;
    bool bought;
    std::string message;
  };
  for (const Case& c : {Case{price, true, "Purchase Successfull, Item Unlocked..."},
                        Case{price - 1, false, "You Need More Then 1 Coins"}}) {
    SCOPED_TRACE(c.coins);
    // The first case leaves character 2 owned and selected, so ownership, selection and balance
    // are reset before the reload.
    engine.store().SetInt(keys::kCoins, c.coins);
    engine.store().SetInt(keys::Character(2), 0);
    engine.store().SetInt(keys::kSelectedPlayer, 0);
    OpenMenu();
    // The carousel opens on the selected character, 0, so two steps reach character 2.
    menu->NextCharacter();
    menu->NextCharacter();
    ASSERT_TRUE(Shown("buyBtn"));
    EXPECT_EQ(TextOf("VahiclePriceText"), std::to_string(price));

    menu->buyVahicleBtn();
    EXPECT_EQ(Int(keys::kCoins), c.bought ? 0 : c.coins);
    EXPECT_EQ(Int(keys::Character(2)), c.bought ? 1 : 0);
    EXPECT_EQ(Int(keys::kSelectedPlayer), c.bought ? 2 : 0);
    EXPECT_EQ(Shown("SelectBtn"), c.bought);
    EXPECT_EQ(Shown("buyBtn"), !c.bought);
    EXPECT_EQ(Shown("VahiclePrice"), !c.bought);
    for (const char* counter : {"mainCoinTxt", "vahicleCoinTxt", "lvlCoinTxt"})
      EXPECT_EQ(TextOf(counter), std::to_string(Int(keys::kCoins))) << counter;
    EXPECT_TRUE(Shown(kMessage));
    EXPECT_EQ(TextOf(kMessage), c.message);
    // The checks at 2.9 and 3.1 seconds bracket the message's three-second life.
    RunSeconds(2.9);
    EXPECT_TRUE(Shown(kMessage));
    RunSeconds(0.2);
    EXPECT_FALSE(Shown(kMessage));
  }
}

// Showing a message does not cancel earlier timers. The first, from 0 s, fires at 3 s and hides
// the message shown at 2 s. The second fires at 5 s and hides the one shown at 3.05 s, which would
// otherwise last until 6.05 s.
TEST_F(MenuControllerTest, EachMessageHasItsOwnTimerAndAnOlderOneHidesANewerMessage) {
  OpenMenu();
  menu->NextCharacter();
  menu->NextCharacter();  // 1500 coins, 1000 in hand
  menu->NotEnoughCoins("BodySet");
  EXPECT_EQ(TextOf(kMessage), "You Need More Then 500 Coins");
  RunSeconds(2);
  menu->NotEnoughCoins("Wheels");  // only the body set knows its shortfall
  EXPECT_EQ(TextOf(kMessage), "You Need More Then 0 Coins");
  RunSeconds(1.05);
  EXPECT_FALSE(Shown(kMessage)) << "the first timer hides the second message after one second";

  menu->NotEnoughCoins("BodySet");
  // This reaches 4.9 s on the shared clock, just before the second timer; the next 0.2 s pass it.
  RunSeconds(1.85);
  EXPECT_TRUE(Shown(kMessage));
  RunSeconds(0.2);
  EXPECT_FALSE(Shown(kMessage)) << "the second timer hides the third message early too";
}

// A refusal has to clear the pending request. Otherwise the second callback, which reports success
// without a new request, would pay out the 500 coins.
TEST_F(MenuControllerTest, DeclinedRewardGrantsNothingNowOrOnALaterUnaskedCallback) {
  auto& ad = AddAdController();
  OpenMenu();
  menu->WatchVideoForCoins();
  EXPECT_EQ(ad.calls.back(), "ShowAd(REWARDED_INTERSTITIAL)");
  EXPECT_EQ(ad.RewardConfirmationText, "Are You Sure You Want To Watch Reward Video Ad? \n To Get 500 Coins");
  menu->GiveRewardAfterAd(false);
  menu->GiveRewardAfterAd(true);
  // Sixty frames outlast a fifty-frame count-up, so a payout started by mistake would show in the
  // labels.
  engine.RunFrames(60);
  EXPECT_EQ(Int(keys::kCoins), 1000);
  for (const char* counter : {"mainCoinTxt", "vahicleCoinTxt", "lvlCoinTxt"})
    EXPECT_EQ(TextOf(counter), "1000") << counter;
  EXPECT_FALSE(menu->RewardVideoCoins || menu->RewardUnlockLevel || menu->RewardUnlockCharacter);
}

// The store and two of the labels jump to 1500 at once; only the character panel's counter is
// animated. It covers 500 coins in 50 frames, 10 per frame: 1010 after frame 1, 1490 after frame
// 49 and 1500 after frame 50.
TEST_F(MenuControllerTest, CoinRewardCountsTheCharacterCounterUpInFiftyFrames) {
  AddAdController();
  OpenMenu();
  menu->WatchVideoForCoins();
  menu->GiveRewardAfterAd(true);
  EXPECT_EQ(Int(keys::kCoins), 1500);
  EXPECT_EQ(TextOf("mainCoinTxt"), "1500");
  EXPECT_EQ(TextOf("lvlCoinTxt"), "1500");
  EXPECT_EQ(TextOf("vahicleCoinTxt"), "1000");
  engine.RunFrame();
  EXPECT_EQ(TextOf("vahicleCoinTxt"), "1010");
  engine.RunFrames(48);
  EXPECT_EQ(TextOf("vahicleCoinTxt"), "1490");
  engine.RunFrame();
  EXPECT_EQ(TextOf("vahicleCoinTxt"), "1500");
  // Further frames must not carry the counter past the balance.
  engine.RunFrames(10);
  EXPECT_EQ(TextOf("vahicleCoinTxt"), "1500");
  EXPECT_EQ(Int(keys::kCoins), 1500);
}

// The reward saturates at the largest 32-bit value instead of wrapping to a negative balance.
// Adding 500 to kMax - 500 lands exactly on the limit, while kMax - 499 would pass it by one.
TEST_F(MenuControllerTest, ACoinRewardAtTheBalancesLimitStaysThere) {
  constexpr int kMax = std::numeric_limits<std::int32_t>::max();
  AddAdController();
  OpenMenu();
  for (const int before : {kMax - 500, kMax - 499, kMax - 1, kMax}) {
    SCOPED_TRACE(before);
    engine.store().SetInt(keys::kCoins, before);
    menu->WatchVideoForCoins();
    menu->GiveRewardAfterAd(true);
    EXPECT_EQ(Int(keys::kCoins), kMax);
    EXPECT_EQ(TextOf("mainCoinTxt"), std::to_string(kMax));
    // The animated label needs its fifty frames before it can show the final balance.
    engine.RunFrames(60);
    EXPECT_EQ(TextOf("vahicleCoinTxt"), std::to_string(kMax));
  }
}

// The balance can change while the counter is still running. Buying for 500 drops it from 1500 to
// 1000, below the 1050 already shown, so the label has to come down as well. A second reward
// raises the target to 2000.
TEST_F(MenuControllerTest, CoinCountUpNeverShowsMoreThanTheStoreHoldsAndEndsOnTheStoredBalance) {
  struct Case {
    const char* name;
    std::function<void(MenuController&)> meanwhile;  // five frames into the count-up
    int balance;
  };
  const Case cases[] = {
      {"a purchase",  // of character 1, for 500
       [](MenuController& m) {
         m.NextCharacter();
         m.buyVahicleBtn();
       },
       1000},
      {"a second reward",
       [](MenuController& m) {
         m.WatchVideoForCoins();
         m.GiveRewardAfterAd(true);
       },
       2000},
      {"nothing", [](MenuController&) {}, 1500},
  };
  AddAdController();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.store().SetInt(keys::kCoins, 1000);
    engine.store().SetInt(keys::Character(1), 0);
    engine.store().SetInt(keys::kSelectedPlayer, 0);
    OpenMenu();
    menu->WatchVideoForCoins();
    menu->GiveRewardAfterAd(true);
    engine.RunFrames(5);
    ASSERT_EQ(TextOf("vahicleCoinTxt"), "1050");
    c.meanwhile(*menu);
    // Checked after each frame, since a final check alone would miss a brief overshoot. The 120
    // frames leave room for two count-ups of fifty.
    for (int frame = 0; frame < 120; ++frame) {
      engine.RunFrame();
      ASSERT_LE(std::stoi(TextOf("vahicleCoinTxt")), Int(keys::kCoins)) << "frame " << frame;
    }
    EXPECT_EQ(Int(keys::kCoins), c.balance);
    for (const char* counter : {"mainCoinTxt", "vahicleCoinTxt", "lvlCoinTxt"})
      EXPECT_EQ(TextOf(counter), std::to_string(c.balance)) << counter;
  }
}

// Two requests can be pending together, and one callback settles one kind. The first pays the
// coins and leaves character 2 locked; the second unlocks the character without paying again.
TEST_F(MenuControllerTest, RewardsComeOneKindAtATimeCoinsFirst) {
  auto& ad = AddAdController();
  OpenMenu();
  menu->NextCharacter();
  menu->NextCharacter();
  menu->WatchVideoForCoins();
  menu->WatchVideoAdToUnlockCharacter();
  EXPECT_EQ(ad.RewardConfirmationText, "Are You Sure You Want To Watch Reward Video Ad? \n To Unlock This Character");

  menu->GiveRewardAfterAd(true);
  EXPECT_EQ(Int(keys::kCoins), 1500);
  EXPECT_EQ(Int(keys::Character(2)), 0);

  analytics->events.clear();
  menu->GiveRewardAfterAd(true);
  EXPECT_EQ(Int(keys::kCoins), 1500);
  EXPECT_EQ(Int(keys::Character(2)), 1);
  EXPECT_EQ(Int(keys::kSelectedPlayer), 2);
  EXPECT_TRUE(Shown("SelectBtn"));
  EXPECT_FALSE(Shown("buyBtn"));
  EXPECT_EQ(TextOf(kMessage), "Purchase Successfull, Item Unlocked...");
  // The event counts characters from one, so index 2 is reported as 3.
  EXPECT_EQ(analytics->events, Strings{"Character_3_Unlocked_With_Reward"});
}

// A stored value of n means n cleared buttons, then the current one, then the marker. With 9
// stored, button 9 is current and no button is left for a marker; with 2 stored in mode 3, button
// 3 carries it.
TEST_F(MenuControllerTest, GridFollowsTheStoredValueOfTheChosenMode) {
  engine.store().SetInt(keys::ClearLevelsMode(1), 9);
  engine.store().SetInt(keys::ClearLevelsMode(3), 2);
  OpenMenu();
  Strings allOpen(9, "cleared");
  allOpen.push_back("current");
  EXPECT_EQ(Grid(), allOpen) << "the last level open leaves no marker";
  EXPECT_EQ(Int(keys::kSelectedLevel), 9);

  menu->gotoLevelSelection(3);
  EXPECT_EQ(Int(keys::kMode), 3);
  EXPECT_EQ(Grid(), Row({"cleared", "cleared", "current", "marker"}));
  EXPECT_EQ(Int(keys::kSelectedLevel), 2);
}

// The back action looks at the visible panels and applies a single rule. When two panels are open,
// the character panel's rule applies: settings stays visible and no banner is swapped.
TEST_F(MenuControllerTest, BackActionTakesTheFirstMatchingRule) {
  auto& ad = AddAdController();
  struct Case {
    const char* name;
    Strings shown;  // panels shown before
    // Written to the store before the action. With 0, the main panel ignores the back action and
    // asks for no ad, even with the exit switch on.
    int wasFirstTime;
    bool exitAd;
    Strings after;
    Strings adCalls;
  };
  const Strings nativeBanner{"showNativeBannerAd", "HideBannerAd"};
  const Strings standardBanner{"hideNativeBannerAd", "ShowBannerAd"};
  const Case cases[] = {
      {"main opens the exit panel", {"mainPnl"}, 1, false, {"ExitPanel"}, nativeBanner},
      {"with the exit interstitial",
       {"mainPnl"},
       1,
       true,
       {"ExitPanel"},
       {"showNativeBannerAd", "HideBannerAd", "ShowAd(INTERSTITIAL)"}},
      {"main before the first run was recorded", {"mainPnl"}, 0, true, {"mainPnl"}, {}},
      {"character panel", {"VahicleSelectPnl"}, 1, false, {"mainPnl"}, {}},
      {"level grid", {"LevelSelectPnl"}, 1, false, {"EpisodeSelectionPanel"}, {}},
      {"settings", {"settingPnl"}, 1, false, {"mainPnl"}, standardBanner},
      {"mode selection", {"EpisodeSelectionPanel"}, 1, false, {"mainPnl"}, {}},
      {"exit panel", {"ExitPanel"}, 1, false, {"mainPnl"}, standardBanner},
      {"character panel wins over settings",
       {"VahicleSelectPnl", "settingPnl"},
       1,
       false,
       {"mainPnl", "settingPnl"},
       {}},
  };
  // One menu serves all the cases, so each case sets every panel, the switch and the stored flag
  // itself.
  OpenMenu();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* p : kPanels) Obj(p).SetActive(std::find(c.shown.begin(), c.shown.end(), p) != c.shown.end());
    engine.store().SetInt(keys::kWasFirstTime, c.wasFirstTime);
    switches["ExitButtonAd"] = c.exitAd;
    ad.calls.clear();
    menu->exitBtnAction();
    EXPECT_EQ(ShownPanels(), c.after);
    EXPECT_EQ(ad.calls, c.adCalls);
  }
}

// Breaks one start-up step at a time. Each failure must give exactly one guard line in the log,
// and the results of the remaining steps must still be in place.
TEST_F(MenuControllerTest, AFailingStartUpStepIsLoggedAndTheOthersStillRun) {
  auto& ad = AddAdController();
  int musicPlays = 0;
  engine.events().AddListener([&](const EngineEvent& e) {
    if (e.type == "music") ++musicPlays;
  });
  // The scene builder captures this by reference and runs it on each load, so it has to be set
  // before Start().
  std::function<void(Engine&, MenuController&)> breakIt;
  engine.AddScene("BrokenMenu", [&](Engine& e) {
    BuildMainMenu(e);
    MenuController* m = e.FindObjectOfType<MenuController>(true);
    ASSERT_NE(m, nullptr);
    // States that only the start-up steps put right.
    m->VahicleSelectPnl->SetActive(true);
    m->buyBtn->SetActive(true);
    breakIt(e, *m);
  });
  struct Case {
    const char* name;
    // Selects which expectations below are relaxed, because the failing step cannot deliver its
    // own result.
    int failing;       // the start-up step that fails
    const char* what;  // named in the log line
    std::function<void(Engine&, MenuController&)> breakIt;
  };
  const Case cases[] = {
      {"no main panel", 3, "mainPnl", [](Engine&, MenuController& m) { m.mainPnl.Reset(); }},
      {"no characters", 4, "vahicles", [](Engine&, MenuController& m) { m.vahicles.clear(); }},
      {"more progress than level buttons", 6, "levels",
       [](Engine& e, MenuController&) { e.store().SetInt(keys::ClearLevelsMode(1), 12); }},
      // Last: the audio manager it breaks lives on.
      {"no music", 7, "backgroundMusicClips",
       [](Engine& e, MenuController&) {
         for (auto* s : e.FindObjectsOfType<soundManager>(true)) s->backgroundMusicClips.clear();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.store().SetInt(keys::ClearLevelsMode(1), 2);
    engine.store().SetInt(keys::kSelectedPlayer, 2);
    // 99 is a value the level step is expected to replace with the stored progress of 2. If it is
    // still there, that step did not finish, which is the outcome expected for step 6.
    engine.store().SetInt(keys::kSelectedLevel, 99);
    breakIt = c.breakIt;
    ad.calls.clear();
    logLines.clear();
    musicPlays = 0;
    Start("BrokenMenu");

    Strings exceptions;
    for (const auto& l : logLines)
      if (l.rfind("Guard failed: ", 0) == 0) exceptions.push_back(l);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find(c.what), std::string::npos) << exceptions[0];
    EXPECT_NE(exceptions[0].find(" at src/flow/menu_controller.cpp:"), std::string::npos) << exceptions[0];

    EXPECT_EQ(ad.calls, (Strings{"CheckMyInternet", "ShowBannerAd", "hideNativeBannerAd"}));
    if (c.failing != 3) {
      EXPECT_FALSE(Shown("VahicleSelectPnl"));
    }
    if (c.failing != 4) {
      EXPECT_TRUE(Shown("vahicles[2]"));
    }
    EXPECT_FALSE(Shown("buyBtn"));
    EXPECT_EQ(Int(keys::kSelectedLevel), c.failing == 6 ? 99 : 2);
    EXPECT_EQ(musicPlays, c.failing == 7 ? 0 : 1);
  }
}

// A press stores the level, waits a frame and then goes through the loading scene. The ad switch
// decides whether exactly one interstitial is requested, while the destination stays the same.
TEST_F(MenuControllerTest, LevelButtonGoesToGameplayThroughTheLoadingScene) {
  auto& ad = AddAdController();
  currentSceneChangeDetails::firstOpen = false;  // the cold start's loading visit is behind us
  for (bool levelsAd : {false, true}) {
    SCOPED_TRACE(levelsAd ? "LevelsButtonAd on" : "LevelsButtonAd off");
    switches["LevelsButtonAd"] = levelsAd;
    engine.store().SetInt(keys::kMode, 1);
    engine.store().SetInt(keys::ClearLevelsMode(1), 3);
    OpenMenu();
    menu->gotoVahicleSelection();
    menu->gotoLevelSelection(1);
    ad.calls.clear();
    scenes.clear();

    // With 3 stored, button 3 is the current level and therefore pressable without a reward.
    Press("levels[3]");
    EXPECT_EQ(Int(keys::kSelectedLevel), 3);
    EXPECT_EQ(menu->levelIndex, 3);
    engine.RunFrame();  // the trip waits one frame
    EXPECT_EQ(currentSceneChangeDetails::ShowAd, levelsAd);
    EXPECT_EQ(currentSceneChangeDetails::sceneName, "GamePlay 3-New");
    // Slightly longer than the nine seconds spent in the loading scene; the gap itself is checked
    // to within two frames.
    RunSeconds(9.2);
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0].name, "Loading");
    EXPECT_EQ(scenes[1].name, "GamePlay 3-New");
    EXPECT_NEAR(scenes[1].time - scenes[0].time, 9.0, 2.0 / 60);
    EXPECT_EQ(std::count(ad.calls.begin(), ad.calls.end(), "ShowAd(INTERSTITIAL)"), levelsAd ? 1 : 0);
  }
}

// The flag is static and outlives scenes. Opening the menu has to clear it, or later visits would
// skip the main panel too.
TEST_F(MenuControllerTest, ComingBackFromGameplayOpensModeSelectionOnce) {
  for (bool fromGameplay : {true, false}) {
    SCOPED_TRACE(fromGameplay);
    currentSceneChangeDetails::GotoModesFromGameplay = fromGameplay;
    OpenMenu();
    EXPECT_EQ(ShownPanels(), Strings{fromGameplay ? "EpisodeSelectionPanel" : "mainPnl"});
    EXPECT_FALSE(currentSceneChangeDetails::GotoModesFromGameplay);
  }
}

// Leaves a count-up and a message timer running, then changes scene. Work tied to the old menu
// must be dropped, but the 500 coins remain because they were stored when the reward arrived.
TEST_F(MenuControllerTest, NothingOfTheMenuRunsAfterItsSceneIsGone) {
  engine.AddScene("Elsewhere", [](Engine& e) { e.CreateObject("Nothing"); });
  AddAdController();
  OpenMenu();
  menu->WatchVideoForCoins();
  menu->GiveRewardAfterAd(true);
  menu->NotEnoughCoins("BodySet");
  engine.RunFrames(5);
  // Without pending work here, the final count of zero would prove nothing.
  ASSERT_GT(engine.scheduler().Count(), 0u);

  Start("Elsewhere");
  // The controller went away with its scene, so the pointer is cleared before anything can follow
  // it.
  menu = nullptr;
  EXPECT_EQ(engine.FindObjectOfType<MenuRewardReceiver>(true), nullptr) << "a late reward finds no menu";
  engine.RunFrames(240);
  EXPECT_EQ(Int(keys::kCoins), 1500);
  EXPECT_EQ(engine.scheduler().Count(), 0u);
}

// Stepping back from 0 wraps to the last index and stepping on from there returns to 0. Character
// 5 is seeded as owned because the test relies on it being the last one, while the one before it
// stays for sale.
TEST_F(MenuControllerTest, CarouselWrapsAndSelectingMovesOnToModes) {
  engine.store().SetInt(keys::Character(5), 1);
  OpenMenu();
  const int last = static_cast<int>(menu->vahicles.size()) - 1;
  menu->PreviousCharacter();
  EXPECT_EQ(menu->vahicleIndx, last);
  EXPECT_TRUE(Shown("vahicles[" + std::to_string(last) + "]"));
  EXPECT_FALSE(Shown("vahicles[0]"));
  EXPECT_TRUE(Shown("SelectBtn")) << "an owned character";
  EXPECT_FALSE(Shown("VahiclePrice"));
  menu->PreviousCharacter();
  EXPECT_TRUE(Shown("buyBtn"));
  EXPECT_EQ(TextOf("VahiclePriceText"),
            std::to_string(menu->vahiclePricesValue.at(static_cast<std::size_t>(last - 1))));
  menu->NextCharacter();
  menu->NextCharacter();
  EXPECT_EQ(menu->vahicleIndx, 0);
  EXPECT_TRUE(Shown("SelectBtn")) << "the first character is always owned";

  menu->PreviousCharacter();
  // Opens only the character panel, so the panel seen afterwards must come from the selection.
  ShowOnly("VahicleSelectPnl");
  menu->selectVahicleBtn();
  EXPECT_EQ(Int(keys::kSelectedPlayer), last);
  EXPECT_EQ(ShownPanels(), Strings{"EpisodeSelectionPanel"});

  // The next visit opens the carousel on the chosen character.
  OpenMenu();
  EXPECT_EQ(menu->vahicleIndx, last);
  EXPECT_TRUE(Shown("vahicles[" + std::to_string(last) + "]"));
  EXPECT_FALSE(Shown("vahicles[0]"));
}

// Each action runs with its ad switch off and then on. The panel change and the events must be the
// same both times; only the interstitial request may differ.
TEST_F(MenuControllerTest, MenuButtonsSendEventsAndAskForInterstitialsBySwitch) {
  auto& ad = AddAdController();
  struct Case {
    const char* name;
    const char* adSwitch;
    std::function<void(MenuController&)> op;
    Strings events;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"play",
       "PlayButtonAd",
       [](MenuController& m) { m.gotoVahicleSelection(); },
       {"PlayButton_in_MainMenu"},
       "mainPnl",
       "EpisodeSelectionPanel"},
      {"mode 3",
       "ModesButtonAd",
       [](MenuController& m) { m.gotoLevelSelection(3); },
       {"Mode_3_Selected"},
       "EpisodeSelectionPanel",
       "LevelSelectPnl"},
      {"settings", "SettingsButtonsAd", [](MenuController& m) { m.settingBtn(); }, {}, "mainPnl", "settingPnl"},
  };
  OpenMenu();
  for (const Case& c : cases) {
    for (bool on : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (on ? " with its interstitial" : ""));
      // The previous run left the target panel open, so the starting panel is restored before the
      // action is repeated.
      ShowOnly(c.from);
      switches[c.adSwitch] = on;
      ad.calls.clear();
      analytics->events.clear();
      c.op(*menu);
      EXPECT_EQ(ShownPanels(), Strings{c.to});
      EXPECT_EQ(std::count(ad.calls.begin(), ad.calls.end(), "ShowAd(INTERSTITIAL)"), on ? 1 : 0);
      EXPECT_EQ(analytics->events, c.events);
    }
  }
  EXPECT_EQ(Int(keys::kMode), 3);
}

// With no ad controller, a rewarded request raises no pending flag, so a later callback grants
// nothing, although the level number is still recorded. Navigation and buying must keep working.
TEST_F(MenuControllerTest, WithoutAdControllerRewardedRequestsDoNothingAndTheMenuStillWorks) {
  OpenMenu();
  menu->WatchVideoForCoins();
  menu->WatchVideoAdToUnlockCharacter();
  menu->UnlockLevelAsReward(1);
  EXPECT_FALSE(menu->RewardVideoCoins || menu->RewardUnlockLevel || menu->RewardUnlockCharacter);
  EXPECT_EQ(menu->levelToUnlockAsReward, 1);
  menu->GiveRewardAfterAd(true);
  EXPECT_EQ(Int(keys::kCoins), 1000);
  // Checks for the key itself, because reading a missing value with a default of 0 would look the
  // same as a stored 0.
  EXPECT_FALSE(engine.store().HasKey(keys::ClearLevelsMode(1)));

  menu->gotoVahicleSelection();
  menu->gotoLevelSelection(1);
  EXPECT_EQ(ShownPanels(), Strings{"LevelSelectPnl"});
  menu->NextCharacter();
  menu->buyVahicleBtn();
  EXPECT_EQ(Int(keys::Character(1)), 1);

  // An ad controller without its analytics manager: events are skipped, ads still asked for.
  auto& ad = AddAdController();
  ad.fbhandler.Reset();
  switches["PlayButtonAd"] = true;
  ShowOnly("mainPnl");
  menu->gotoVahicleSelection();
  EXPECT_EQ(ad.calls, Strings{"ShowAd(INTERSTITIAL)"});
  EXPECT_FALSE(Logged("Exception"));
}

// The address order follows the order of the presses. Declining returns to the main panel without
// quitting, so the exit panel has to be opened again before confirming.
TEST_F(MenuControllerTest, LinksOpenTheStorePagesAndYesQuits) {
  OpenMenu();
  Press("RateUsBtn");
  Press("MoreAppsBtn");
  EXPECT_EQ(engine.application().OpenedUrls(), (Strings{menu->rateUsUrl, menu->moreAppsUrl}));
  menu->exitBtnAction();
  Press("NoBtn");
  EXPECT_EQ(ShownPanels(), Strings{"mainPnl"});
  EXPECT_FALSE(engine.QuitRequested());
  menu->exitBtnAction();
  Press("YesBtn");
  EXPECT_TRUE(engine.QuitRequested());
}

}  // namespace
}  // namespace zorv::testing
