// The alternative menu and the legacy level, jet and character screens, through their scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/clip_sound_manager.h"
#include "flow/constant.h"
#include "flow/level_lock_manager.h"
#include "flow/loading_sce.h"
#include "flow/menu_controller.h"
#include "flow/menus_script_handler.h"
#include "flow/player_position_manager.h"
#include "flow/player_selector.h"
#include "flow/progress_keys.h"
#include "flow/selection_manager.h"
#include "flow/socail_manager.h"
#include "game_fixture.h"
#include "platform/services/progress_store.h"
#include "platform/world/audio.h"
#include "platform/world/ui.h"

namespace zorv::testing {
namespace {

// Loads the menu scenes and works them as a player would: Press finds a live button by the call in
// its click list, and the test then reads the store, the active scene, the visible objects and the
// log. Coins, ownership and unlocked levels live in the store, so keys written before Start set up
// a situation, and a second Start acts as a new visit. A press that changes scene needs a frame
// before Active shows the result. The second fixture reuses these helpers and builds small scenes
// where the array sizes matter.
constexpr double kFrame = 1.0 / 60.0;

class AltMenuTest : public GameFixture {
 protected:
  // Presses the live button whose click list carries this call, as a player would.
  bool Press(const std::string& op, const std::string& arg = {}) {
    // The first button that matches and can be pressed wins. Locked, hidden and absent buttons all
    // give false, which lets tests assert that a choice is not available.
    for (Button* b : engine.FindObjectsOfType<Button>())
      if (b->onClick.Has(op, arg) && b->Pressable()) return b->Press();
    return false;
  }
  [[nodiscard]] GameObject& Obj(std::string_view name) {
    // The second argument includes inactive objects; without it a hidden object could not be told
    // from a missing one.
    GameObject* o = engine.FindObject(name, true);
    EXPECT_NE(o, nullptr) << name;
    // The expectation has already failed by now. The substitute object only keeps the caller from
    // dereferencing null.
    return o ? *o : engine.CreateObject("missing");
  }
  [[nodiscard]] bool Shown(std::string_view name) { return Obj(name).ActiveSelf(); }
  // Dereferenced unchecked, so StartMenu must be loaded. It is looked up on each call because
  // every Start builds a new handler.
  [[nodiscard]] Menus_Script_Handler& Menu() { return *engine.FindObjectOfType<Menus_Script_Handler>(); }
  [[nodiscard]] int Int(std::string_view key, int def = 0) { return engine.store().GetInt(key, def); }
  [[nodiscard]] int CountLines(std::string_view text) const {
    // Compares whole lines, so a longer line that contains the text is not counted.
    return static_cast<int>(std::count(logLines.begin(), logLines.end(), text));
  }
  void OpenLevelList() {
    // A failed assertion returns from this helper only, and the calling test carries on. The
    // character screen comes first, and selecting there opens the level list.
    ASSERT_TRUE(Press("playButton"));
    ASSERT_TRUE(Press("SelectCharacterButton"));
  }
};

TEST_F(AltMenuTest, FirstStartGivesCoinsAndOpensTheFirstFourLevels) {
  // Added before Start so that the calls made while the menu opens are recorded.
  auto& ad = AddAdController();
  Start("StartMenu");
  EXPECT_EQ(Int(keys::kCoins), 1000);
  EXPECT_EQ(Int(keys::kFirstTime), 1);
  EXPECT_EQ(Int(keys::kUnlockLevel), 4);
  EXPECT_EQ(Menu().CoinsMainMenu->text, "1000");
  // Zero-based: with four levels unlocked the newest open one has index 3.
  EXPECT_EQ(Menu().LevelIndex, 3);
  EXPECT_EQ(ad.calls, (std::vector<std::string>{"CheckMyInternet", "ShowBannerAd", "HideBannerAd(NATIVE)"}));

  OpenLevelList();
  EXPECT_TRUE(Menu().inLevelSelection);
  EXPECT_EQ(CountLines("Unlocked Levels Value is : 4"), 1);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    GameObject& b = Obj("level[" + std::to_string(i) + "]");
    // Four levels are open, so indexes 0 to 3 can be pressed. Exactly one of the three children
    // shows: "open" for 0 to 2, "current" for 3 and the lock from 4 on.
    const bool open = i < 4;
    EXPECT_EQ(b.GetComponent<Button>()->interactable, open);
    EXPECT_EQ(b.Child(0)->ActiveSelf(), !open) << "lock";
    EXPECT_EQ(b.Child(1)->ActiveSelf(), i < 3) << "open";
    EXPECT_EQ(b.Child(2)->ActiveSelf(), i == 3) << "current";
  }

  // Only the first start grants anything.
  engine.store().SetInt(keys::kCoins, 40);
  // The first-time mark is stored by now, so the 40 coins must survive instead of becoming 1000
  // again.
  Start("StartMenu");
  EXPECT_EQ(Int(keys::kCoins), 40);
  EXPECT_EQ(Menu().CoinsMainMenu->text, "40");
}

TEST_F(AltMenuTest, BuyingNeedsTheFullPriceAndNeverChangesTheSelection) {
  struct Case {
    int coins;
    bool bought;
  };
  // One coin short, then the exact price. The failing row has to come first: a purchase stays in
  // the store, and character 1 would already be owned in the next row.
  const Case cases[] = {{499, false}, {500, true}};  // character 1 costs 500
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    // Marks the first start as done, otherwise the starting grant would replace the coins set on
    // the next line.
    engine.store().SetInt(keys::kFirstTime, 1);
    engine.store().SetInt(keys::kCoins, c.coins);
    engine.store().SetInt(keys::kSelectedPlayer, 0);
    Start("StartMenu");
    ASSERT_TRUE(Press("playButton"));
    ASSERT_TRUE(Press("NextCharacter"));
    EXPECT_TRUE(Shown("BuyCharButton"));
    EXPECT_EQ(Obj("CharPriceText").GetComponent<Text>()->text, "500");

    ASSERT_TRUE(Press("BuyCharacter"));
    EXPECT_EQ(Int(keys::kCoins), c.bought ? 0 : c.coins);
    EXPECT_EQ(Int(keys::Character(1)), c.bought ? 1 : 0);
    // Buying records ownership only; character 0 stays selected.
    EXPECT_EQ(Int(keys::kSelectedPlayer), 0);
    EXPECT_EQ(Menu().CoinsMainMenu->text, std::to_string(c.bought ? 0 : c.coins));
    EXPECT_EQ(Shown("BuyCharButton"), !c.bought);
    EXPECT_EQ(Shown("SelectCharButton"), c.bought);
    EXPECT_EQ(Shown("CharPriceText"), !c.bought);
    EXPECT_EQ(Shown("NotEnoughMoney"), !c.bought);
    // Together with the 0.2 s below this brackets the message's life of 2 s: still up at 1.9 s,
    // gone by 2.1 s.
    RunSeconds(1.9);
    EXPECT_EQ(Shown("NotEnoughMoney"), !c.bought);
    RunSeconds(0.2);
    EXPECT_FALSE(Shown("NotEnoughMoney"));
  }
}

TEST_F(AltMenuTest, CarouselWrapsAndShowsOwnershipOfEachCharacter) {
  engine.store().SetInt(keys::kFirstTime, 1);
  engine.store().SetInt(keys::Character(5), 1);
  engine.store().SetInt(keys::Character(0), 0);  // character 0 is owned whatever the store says
  Start("StartMenu");
  Press("playButton");
  struct Step {
    const char* op;
    int index;
    bool owned;
  };
  // Starting from character 0: back wraps to 5, then 4, forward to 5 again, and forward once more
  // wraps to 0. Only 5 and 0 are owned.
  const Step steps[] = {{"PreviousCharacter", 5, true},
                        {"PreviousCharacter", 4, false},
                        {"NextCharacter", 5, true},
                        {"NextCharacter", 0, true}};
  const int count = static_cast<int>(Menu().characters.size());
  // The steps above are written for six characters, so another count must stop the test here.
  ASSERT_EQ(count, 6);
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.op) + " -> " + std::to_string(s.index));
    ASSERT_TRUE(Press(s.op));
    EXPECT_EQ(Menu().characterIndex, s.index);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(Menu().characters[static_cast<std::size_t>(i)]->ActiveSelf(), i == s.index);
    EXPECT_EQ(Shown("SelectCharButton"), s.owned);
    EXPECT_EQ(Shown("BuyCharButton"), !s.owned);
  }
}

TEST_F(AltMenuTest, EveryCharacterTheMainMenuSellsIsOnShowAndForSaleHereToo) {
  Start("MainMenu");
  auto* mainMenu = engine.FindObjectOfType<MenuController>();
  ASSERT_NE(mainMenu, nullptr);
  // Copied, because the controller goes away with its scene when StartMenu is loaded.
  const std::vector<int> prices = mainMenu->vahiclePricesValue;
  const int last = static_cast<int>(prices.size()) - 1;
  // The last character must not be character 0, which is owned in any case and could not be
  // bought.
  ASSERT_GT(last, 0);

  // The last character, selected and owned, is the one on show in the carousel and the preview.
  engine.store().SetInt(keys::kFirstTime, 1);
  engine.store().SetInt(keys::kSelectedPlayer, last);
  engine.store().SetInt(keys::Character(last), 1);
  Start("StartMenu");
  EXPECT_EQ(Menu().charPrice, prices);
  // The sizes are asserted before the loop indexes both lists by the number of prices.
  ASSERT_EQ(Menu().characters.size(), prices.size());
  auto* preview = engine.FindObjectOfType<PlayerSelector>();
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->characters.size(), prices.size());
  for (int i = 0; i <= last; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Menu().characters[static_cast<std::size_t>(i)]->ActiveSelf(), i == last);
    EXPECT_EQ(preview->characters[static_cast<std::size_t>(i)]->ActiveSelf(), i == last);
  }

  // Bought with exactly its price, the last character leaves no coins, on the counter too.
  engine.store().SetInt(keys::kSelectedPlayer, 0);
  // Takes the ownership back so that the character is for sale again. With character 0 selected,
  // one step backwards wraps to the last one.
  engine.store().SetInt(keys::Character(last), 0);
  engine.store().SetInt(keys::kCoins, prices.back());
  Start("StartMenu");
  ASSERT_TRUE(Press("playButton"));
  ASSERT_TRUE(Press("PreviousCharacter"));
  EXPECT_EQ(Menu().characterIndex, last);
  EXPECT_EQ(Obj("CharPriceText").GetComponent<Text>()->text, std::to_string(prices.back()));
  ASSERT_TRUE(Press("BuyCharacter"));
  EXPECT_EQ(Int(keys::kCoins), 0);
  EXPECT_EQ(Int(keys::Character(last)), 1);
  EXPECT_EQ(Menu().CoinsMainMenu->text, "0");
}

TEST_F(AltMenuTest, SoundAndMusicTogglesGoThroughTheStoredSwitches) {
  Start("StartMenu");
  auto* music = Obj("MenuMusic").GetComponent<AudioSource>();
  auto* clips = Obj("SoundManager").GetComponent<SoundManager>();
  // The pointers are used unchecked from here on.
  ASSERT_TRUE(music && clips && clips->SoundAudioSource);
  EXPECT_TRUE(music->IsPlaying());

  // The two switches are on the settings panel, so it has to be opened before they can be pressed.
  ASSERT_TRUE(Press("OnsettingPressed"));
  ASSERT_TRUE(Press("OnSoundPressed"));
  engine.RunFrame();  // the clicks pressed while the sound was on
  // The stored switches are inverted: true means silent. That is why SoundOff and MusicON are
  // expected on screen, naming the button for the other state or the present one differently for
  // each switch.
  EXPECT_TRUE(Constant::GetSoundStatus());
  EXPECT_TRUE(Shown("SoundOff"));
  EXPECT_FALSE(Shown("SoundON"));
  // Read after the frame, so that clicks made while the sound was on are already counted.
  const int plays = clips->SoundAudioSource->PlayCount();
  ASSERT_TRUE(Press("OnMusicPressed"));  // its click is silent now
  engine.RunFrame();
  EXPECT_EQ(clips->SoundAudioSource->PlayCount(), plays);
  EXPECT_TRUE(Constant::GetMusicStatus());
  EXPECT_TRUE(Shown("MusicON"));
  EXPECT_FALSE(Shown("MusicOFF"));
  EXPECT_FALSE(music->IsPlaying());

  ASSERT_TRUE(Press("OnSoundPressed"));
  ASSERT_TRUE(Press("OnMusicPressed"));
  engine.RunFrame();
  EXPECT_FALSE(Constant::GetSoundStatus());
  EXPECT_FALSE(Constant::GetMusicStatus());
  EXPECT_TRUE(Shown("SoundON"));
  EXPECT_FALSE(Shown("SoundOff"));
  EXPECT_TRUE(Shown("MusicOFF"));
  EXPECT_FALSE(Shown("MusicON"));
  EXPECT_TRUE(music->IsPlaying());
  // The music button was pressed after the sound came back, so its click is heard again.
  EXPECT_GT(clips->SoundAudioSource->PlayCount(), plays);
  EXPECT_EQ(clips->SoundAudioSource->clip, clips->buttonClickSound);

  // Music switched off stays off on the next visit.
  Constant::SetMusicStatus(true);
  Start("StartMenu");
  EXPECT_FALSE(Obj("MenuMusic").GetComponent<AudioSource>()->IsPlaying());
}

TEST_F(AltMenuTest, PlayingALevelGoesThroughItsLoadingScreenToGameplay) {
  Start("StartMenu");
  OpenLevelList();
  // Only four levels are open on a first start, so button 5 cannot be pressed.
  EXPECT_FALSE(Press("PlayLevel", "5")) << "level 5 is locked";
  // The argument is the level number counted from 1, and it is stored unchanged.
  ASSERT_TRUE(Press("PlayLevel", "3"));
  EXPECT_EQ(Int(keys::kSelectedLevelAlt), 3);
  EXPECT_FALSE(LoadingSce::menuOrGamePlay);
  engine.RunFrame();
  ASSERT_EQ(Active(), "LoadingScreen");
  // The time at which the loading scene became active, from which the 3 s wait is measured.
  const double arrived = scenes.back().time;
  // 2.9 s and then 3.1 s after arrival bracket the change of scene.
  RunSeconds(2.9);
  EXPECT_EQ(Active(), "LoadingScreen");
  RunSeconds(0.2);
  ASSERT_EQ(Active(), "GamePlay 3-New");
  // Two frames of slack, because scenes change on whole frames.
  EXPECT_NEAR(scenes.back().time - arrived, 3.0, 2 * kFrame);
}

TEST_F(AltMenuTest, LevelChoiceWrapsOverTheListAndPlaysTheChosenLevel) {
  engine.store().SetInt(keys::kFirstTime, 1);
  engine.store().SetInt(keys::kUnlockLevel, 10);
  Start("StartMenu");
  // All ten levels are open, so the choice starts on the last index.
  EXPECT_EQ(Menu().LevelIndex, 9);
  ASSERT_TRUE(Press("playButton"));
  ASSERT_TRUE(Press("SelectCharacterButton"));
  // Forward from 9 wraps to 0; two steps back then give 9 and 8.
  ASSERT_TRUE(Press("NextLevel"));
  EXPECT_EQ(Menu().LevelIndex, 0);
  ASSERT_TRUE(Press("PreviousLevel"));
  ASSERT_TRUE(Press("PreviousLevel"));
  EXPECT_EQ(Menu().LevelIndex, 8);
  ASSERT_TRUE(Press("SelectLevelButton"));
  // Index 8 is stored as level 9, since the store counts from 1.
  EXPECT_EQ(Int(keys::kSelectedLevelAlt), 9);
}

TEST_F(AltMenuTest, LinksOpenTheirConfiguredAddresses) {
  Start("StartMenu");
  Menus_Script_Handler& m = Menu();
  // Set by hand so that the market address below can be written out in full.
  m.packageId = "com.example.zorv";
  struct Case {
    const char* op;
    std::string url;
  };
  const Case cases[] = {{"rateUSButton", m.rateUsUrl},
                        {"OnRateUsMarket", "market://details?id=com.example.zorv"},
                        {"moreAppsButton", m.moreAppsUrl},
                        {"PrivacyPolicy", m.privacyPolicyUrl},
                        {"TermsOFUse", m.termsOfUseUrl}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    ASSERT_TRUE(Press(c.op));
    // The latest address opened, so each press has to add its own.
    EXPECT_EQ(engine.application().OpenedUrls().back(), c.url);
  }
  // Checked before ExitGame, so the quit request can only come from that button.
  EXPECT_FALSE(engine.QuitRequested());
  ASSERT_TRUE(Press("ExitGame"));
  EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(AltMenuTest, SocialButtonsOpenLinksLoadScenesAndQuit) {
  Start("StartMenu");
  auto& social = engine.CreateObject("SocailManager").AddComponent<SocailManager>();
  social.openThisLink("https://example.com/zorv");
  EXPECT_EQ(engine.application().OpenedUrls().back(), "https://example.com/zorv");
  social.gotoLevel("levels");
  engine.RunFrame();
  EXPECT_EQ(Active(), "levels");
  // Loading "levels" replaced the scene along with the first component, so social must not be used
  // any more and a new one is made.
  auto& again = engine.CreateObject("SocailManager").AddComponent<SocailManager>();
  again.quitGame();
  EXPECT_TRUE(engine.QuitRequested());
}

// ---- level lock screen --------------------------------------------------------------

TEST_F(AltMenuTest, LevelLockScreenOpensOnlyTheFlaggedLevels) {
  struct Case {
    const char* name;
    std::vector<int> flagged;  // indexes into the nine buttons (0 is level 2)
  };
  const Case cases[] = {{"nothing stored", {}}, {"levels 4 and 10 flagged", {2, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Flags stay in the store from row to row, so the row without any must run first.
    for (int i : c.flagged) engine.store().SetInt(keys::kLevelLockKeys[i], 1);
    logLines.clear();
    Start("levels");
    for (int i = 0; i < 9; ++i) {
      SCOPED_TRACE(i);
      const bool open = std::find(c.flagged.begin(), c.flagged.end(), i) != c.flagged.end();
      GameObject& b = Obj("buttons[" + std::to_string(i) + "]");
      EXPECT_EQ(b.GetComponent<Button>()->interactable, open);
      // An open level has no lock child at all, not merely a hidden one.
      EXPECT_EQ(b.FindChild("lock") == nullptr, open);
    }
    EXPECT_EQ(CountLines("value of num is now  0"), 9 - static_cast<int>(c.flagged.size()));
    // Counts the lines by their beginning, whatever the value. As it must equal the count of exact
    // lines above, each such line reports 0: nine in the first row, seven in the second.
    EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.starts_with("value of num is now"); }),
              9 - static_cast<long>(c.flagged.size()));
  }
}

TEST_F(AltMenuTest, StartingALevelSetsTheCurrentLevelAndLoadsOnToGameplay) {
  // Unlocks the button of level 6; otherwise the press below would fail.
  engine.store().SetInt("levelSix", 1);
  Start("levels");
  EXPECT_EQ(PlayerPositionManager::currentLevel, 0);
  ASSERT_TRUE(Press("startLevel", "6"));
  EXPECT_EQ(PlayerPositionManager::currentLevel, 6);
  engine.RunFrame();
  ASSERT_EQ(Active(), "loading");
  // Half a second is enough for the intermediate scene to pass on to gameplay by itself.
  RunSeconds(0.5);
  EXPECT_EQ(Active(), "GamePlay 3-New");
}

TEST_F(AltMenuTest, LevelScreenScrollsByItsStepAndGoesBackThroughTheOldStartMenu) {
  Start("levels");
  auto* mgr = engine.FindObjectOfType<LevelLockManager>();
  ASSERT_NE(mgr, nullptr);
  mgr->slideValue = 0.25f;
  Slider& bar = *mgr->viewSlider;
  ASSERT_TRUE(Press("moveLeft"));
  ASSERT_TRUE(Press("moveLeft"));
  // Moving left raises the value: two steps of 0.25 give 0.5, and one step right brings it back to
  // 0.25.
  EXPECT_FLOAT_EQ(bar.Value(), 0.5f);
  ASSERT_TRUE(Press("moveRight"));
  EXPECT_FLOAT_EQ(bar.Value(), 0.25f);

  ASSERT_TRUE(Press("backToMain"));
  engine.RunFrame();
  // Scene names are case-sensitive: this one only leads on to "StartMenu".
  ASSERT_EQ(Active(), "startMenu");
  RunSeconds(0.5);
  EXPECT_EQ(Active(), "StartMenu");
}

// ---- jet selection and character display -----------------------------------------------

class LegacyScreensTest : public AltMenuTest {
 protected:
  // A scene holding a jet selection with `count` jets and descriptions.
  SelectionManager& StartJets(int count) {
    // The count is part of the name, so each size gets its own scene. It is captured by value
    // because the builder runs later, when the scene is loaded.
    engine.AddScene("Jets" + std::to_string(count), [count](Engine& e) {
      auto& sel = e.CreateObject("SelectionManager").AddComponent<SelectionManager>();
      for (int i = 0; i < count; ++i) {
        sel.jets.push_back(e.CreateObject("jets[" + std::to_string(i) + "]").GetHandle());
        sel.descriptions.push_back(e.CreateObject("descriptions[" + std::to_string(i) + "]").GetHandle());
      }
    });
    Start("Jets" + std::to_string(count));
    // Valid only until the next Start replaces the scene.
    return *engine.FindObjectOfType<SelectionManager>();
  }
};

TEST_F(LegacyScreensTest, JetChoiceWrapsOverThreeWhateverTheArraysHold) {
  // The index always runs over 0, 1 and 2. With two jets, index 2 shows nothing at all; with four,
  // the last jet is never shown.
  for (int count : {2, 3, 4}) {
    SCOPED_TRACE(count);
    SelectionManager& sel = StartJets(count);
    struct Step {
      bool right;
      int index;
    };
    const Step steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}};
    for (const Step& s : steps) {
      s.right ? sel.moveRight() : sel.moveLeft();
      EXPECT_EQ(sel.index, s.index);
      for (int i = 0; i < count; ++i) {
        EXPECT_EQ(sel.jets[static_cast<std::size_t>(i)]->ActiveSelf(), i == s.index) << "jet " << i;
        EXPECT_EQ(sel.descriptions[static_cast<std::size_t>(i)]->ActiveSelf(), i == s.index) << "description " << i;
      }
    }
  }
}

TEST_F(LegacyScreensTest, ChoosingAJetStoresItAndOpensTheLevelScreen) {
  Start("StartMenu");
  EXPECT_FALSE(Press("jetSelection", "0")) << "the jet panel is closed";
  ASSERT_TRUE(Press("SetActive", "JetSelection"));
  EXPECT_FALSE(Shown("main_menu_screen"));
  ASSERT_TRUE(Press("moveRight"));
  EXPECT_FALSE(Press("jetSelection", "0")) << "only the jet on show can be chosen";
  ASSERT_TRUE(Press("jetSelection", "1"));
  // The default of -1 tells a missing value apart from jet 0.
  EXPECT_EQ(Int(keys::kSelectedJet, -1), 1);
  engine.RunFrame();
  EXPECT_EQ(Active(), "levels");
}

TEST_F(LegacyScreensTest, PlayerSelectorShowsOnlyTheSelectedCharacter) {
  engine.AddScene("Preview", [](Engine& e) {
    auto& sel = e.CreateObject("PlayerSelector").AddComponent<PlayerSelector>();
    for (int i = 0; i < 3; ++i)
      sel.characters.push_back(e.CreateObject("characters[" + std::to_string(i) + "]").GetHandle());
  });
  // There are only three characters, so a stored 7 must leave all of them hidden without an error.
  for (int selected : {0, 2, 7}) {
    SCOPED_TRACE(selected);
    // Written before Start, so the selector finds the value when its scene is built.
    engine.store().SetInt(keys::kSelectedPlayer, selected);
    Start("Preview");
    auto* sel = engine.FindObjectOfType<PlayerSelector>();
    ASSERT_NE(sel, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sel->characters[static_cast<std::size_t>(i)]->ActiveSelf(), i == selected);
  }
}

}  // namespace
}  // namespace zorv::testing
