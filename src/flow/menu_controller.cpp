/*
 * Runs the main menu: switches panels, draws the level grid, browses and sells characters, hands
 * out ad rewards and shows the coin balance. Progress lives in the engine's store, and handlers
 * that change it write the store before they refresh the screen from it. Choices reach gameplay
 * through the store and the statics of currentSceneChangeDetails, by way of the loading scene. A
 * reward takes two steps: a request sets a flag and stages a grant with AdController, and
 * GiveRewardAfterAd later reads the flag and applies the effect.
 */
#include "flow/menu_controller.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ad_controller.h"
#include "ads/remote_switches.h"
#include "flow/current_scene_change_details.h"
#include "flow/progress_keys.h"
#include "flow/sound_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/failure.h"
#include "platform/services/progress_store.h"

namespace zorv {

namespace {

constexpr const char* kGameplayScene = "GamePlay 3-New";
constexpr const char* kLoadingScene = "Loading";
constexpr const char* kUnlockedMessage = "Purchase Successfull, Item Unlocked...";
constexpr const char* kCoinsQuestion = "Are You Sure You Want To Watch Reward Video Ad? \n To Get 500 Coins";
constexpr const char* kLevelQuestion = "Are You Sure You Want To Watch Reward Video Ad? \n To Unlock This Level";
constexpr const char* kCharacterQuestion =
    "Are You Sure You Want To Watch Reward Video Ad? \n To Unlock This Character";

// Level button children, by position.
constexpr std::size_t kLockChild = 0;
constexpr std::size_t kClearedChild = 1;
constexpr std::size_t kCurrentChild = 2;
// The first level's button need not have this child: the grid code and selectLevelBtn both skip it
// at index 0.
constexpr std::size_t kRewardChild = 3;

// A broken scene reference stops the operation that needs it, like a failed editor reference
// would: the check logs what is missing and the caller's place, and the operation returns.
template <class T>
T* Need(const Handle<T>& h, std::string_view name, Place where = {}) {
  T* p = h.Get();
  Check(p != nullptr, std::string(name) + " is set", where);
  return p;
}

template <class T>
const T* At(const std::vector<T>& list, int index, std::string_view name, Place where = {}) {
  // The sign is tested before the cast, because a negative int turned into size_t becomes a huge
  // number. An index of -1 fails here and is logged as -1.
  const bool ok = index >= 0 && static_cast<std::size_t>(index) < list.size();
  if (!Check(ok,
             "index " + std::to_string(index) + " is in range of " + std::string(name) + " (" +
                 std::to_string(list.size()) + " entries)",
             where))
    return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

// Fails in two ways, each logged: the index is out of range, or the entry exists but its handle is
// empty, reported under a name such as "levels[3]". It passes its own place down so that the log
// points to its caller and not to this helper.
GameObject* Element(const std::vector<Handle<GameObject>>& list, int index, std::string_view name, Place where = {}) {
  const Handle<GameObject>* h = At(list, index, name, where);
  return h ? Need(*h, std::string(name) + "[" + std::to_string(index) + "]", where) : nullptr;
}

// The index only labels the log entry; the child is taken from the button passed in.
GameObject* ChildOf(GameObject& button, int index, std::size_t child, Place where = {}) {
  GameObject* c = button.Child(child);
  Check(c != nullptr, "levels[" + std::to_string(index) + "] has child " + std::to_string(child), where);
  return c;
}

Button* ButtonOf(GameObject& button, int index, Place where = {}) {
  auto* b = button.GetComponent<Button>();
  Check(b != nullptr, "levels[" + std::to_string(index) + "] has a Button", where);
  return b;
}

// False (and logged) when the object is missing.
bool SetShown(const Handle<GameObject>& h, std::string_view name, bool shown, Place where = {}) {
  GameObject* o = Need(h, name, where);
  if (o) o->SetActive(shown);
  return o != nullptr;
}

// Sets a level button's child; false (and logged) when the button or the child is missing.
bool SetChild(GameObject& button, int index, std::size_t child, bool active, Place where = {}) {
  GameObject* c = ChildOf(button, index, child, where);
  if (c) c->SetActive(active);
  return c != nullptr;
}

// Without an ad controller or its fbhandler the event is dropped silently.
void SendEvent(const std::string& name) {
  if (auto ad = AdController::instance)
    if (auto fb = ad->fbhandler) fb->CustomEvent(name);
}

void InterstitialIf(std::string_view remoteSwitch) {
  if (!RemoteSwitch(remoteSwitch)) return;
  if (auto ad = AdController::instance) ad->ShowAd(AdController::AdType::INTERSTITIAL);
}

// Undoes NativeBannerInstead. Opening the settings or exit panel swaps the native banner in, and
// exitBtnAction calls this when it leaves either of them.
void BackToStandardBanner() {
  if (auto ad = AdController::instance) {
    ad->hideNativeBannerAd();
    ad->ShowBannerAd();
  }
}

void NativeBannerInstead() {
  if (auto ad = AdController::instance) {
    ad->showNativeBannerAd();
    ad->HideBannerAd();
  }
}

}  // namespace

// ---- lifecycle ------------------------------------------------------------

void MenuController::OnCreate() {
  ProgressStore& store = engine().store();
  // Set without notifying, so that restoring a saved volume does not count as the player moving
  // the slider.
  if (musicSlider) musicSlider->SetValueWithoutNotify(store.GetFloat(keys::kMusicVolume, 1.0f));
  if (volumeSlider) volumeSlider->SetValueWithoutNotify(store.GetFloat(keys::kGameVolume, 1.0f));
  // The stored 1 keeps the 1000 starting coins from being handed out again on later runs. The
  // kWasFirstTime value written with it is what exitBtnAction requires before it opens the exit
  // panel.
  if (store.GetInt(keys::kFirtTime) == 0) {
    store.SetInt(keys::kCoins, 1000);
    store.SetInt(keys::kFirtTime, 1);
    store.SetInt(keys::kWasFirstTime, 1);
  }
  // A stored value of 4 is the lowest that opens free play; 3 is not enough. The unlock has its
  // own key, so it stays open even if the mode 1 value is later lower.
  if (store.GetInt(keys::ClearLevelsMode(1), 0) > 3) store.SetInt(keys::kMode02Unlocked, 1);
  if (store.GetInt(keys::kMode02Unlocked) == 1 && Mode02LockImage) Mode02LockImage->SetActive(false);
}

void MenuController::OnStart() {
  if (auto sound = soundManager::instance) {
    sound->volumeSlider = volumeSlider;
    sound->musicSlider = musicSlider;
  }
  // Each step returns on a broken scene reference of its own, so the rest of the menu comes up.
  StartAds();
  ResetPanels();
  ShowSelectedCharacter();
  ResetCarouselButtons();
  RefreshLevelGrid();
  PlayMenuMusic();
  // The pointer is the touch screen on phones: nothing to unlock or show.
}

void MenuController::StartAds() {
  if (auto ad = AdController::instance) {
    ad->CheckMyInternet();
    ad->ShowBannerAd();
    ad->hideNativeBannerAd();
  }
}

// Returns at the first missing reference, so the panels after it keep whatever state they had. The
// balance is filled in before the main or episode panel is chosen.
void MenuController::ResetPanels() {
  if (!SetShown(VahicleSelectPnl, "VahicleSelectPnl", false)) return;
  if (!SetShown(LevelSelectPnl, "LevelSelectPnl", false)) return;
  if (!SetShown(settingPnl, "settingPnl", false)) return;
  Text* warning = Need(warnningEnoughCoinVahicleTxt, "warnningEnoughCoinVahicleTxt");
  if (!warning) return;
  warning->gameObject().SetActive(false);
  if (!ShowBalance()) return;
  // The flag asks for the episode panel in place of the main one. It is cleared after both panels
  // have been switched, so a missing panel leaves the wish in place for the next menu start.
  if (currentSceneChangeDetails::GotoModesFromGameplay) {
    if (!SetShown(mainPnl, "mainPnl", false)) return;
    if (!SetShown(EpisodeSelectionPanel, "EpisodeSelectionPanel", true)) return;
    currentSceneChangeDetails::GotoModesFromGameplay = false;
  } else {
    SetShown(mainPnl, "mainPnl", true);
  }
}

// Sets vahicleIndx, the carousel position that buying, selecting and the character reward all work
// on.
void MenuController::ShowSelectedCharacter() {
  vahicleIndx = engine().store().GetInt(keys::kSelectedPlayer, 0);
  // The carousel opens on the stored character, so what the player sees is what select picks.
  ShowCharacter(vahicleIndx);
}

// Hides every character before showing one, so two are never left visible by a successful call.
// With 5 characters, index 5 hides all five and then fails the range check, which returns false
// with none shown.
bool MenuController::ShowCharacter(int index) {
  for (int i = 0; i < static_cast<int>(vahicles.size()); ++i) {
    GameObject* v = Element(vahicles, i, "vahicles");
    if (!v) return false;
    v->SetActive(false);
  }
  GameObject* shown = Element(vahicles, index, "vahicles");
  if (shown) shown->SetActive(true);
  return shown != nullptr;
}

// The carousel starts on the stored selection, which is treated as owned without reading its
// ownership key.
void MenuController::ResetCarouselButtons() { ShowOwnedCharacterButtons(); }

void MenuController::PlayMenuMusic() {
  auto sound = soundManager::instance;
  if (!sound) return;
  const MusicSet* set = At(sound->backgroundMusicClips, 0, "backgroundMusicClips");
  if (!set) return;
  // With an empty clip list, whatever number comes back fails the range check in the next step, so
  // nothing is played.
  int pick = engine().random().Range(0, static_cast<int>(set->clips.size()));
  const auto* clip = At(set->clips, pick, "backgroundMusicClips[0].clips");
  if (!clip) return;
  sound->playMusicSound(*clip, set->maxVolum);
}

// ---- level grid -------------------------------------------------------------

void MenuController::checkClearLevels() { RefreshLevelGrid(); }

// Draws in passes that overwrite one another, so their order matters: lock every button, mark 0 to
// c as cleared, then restyle c as current and c + 1 as the reward offer. With 10 buttons and c =
// 3, buttons 0 to 2 are cleared, 3 is current, 4 shows the reward child and 5 to 9 stay locked.
// False means that a button or child was missing; the grid may then be half drawn, and the
// selected level is not stored.
bool MenuController::RefreshLevelGrid() {
  ProgressStore& store = engine().store();
  const int c = store.GetInt(keys::ClearLevelsMode(store.GetInt(keys::kMode, 1)), 0);
  const int n = static_cast<int>(levels.size());
  // One button in a state: its children lock, cleared, current and (past the first) reward.
  auto set = [](GameObject& b, int i, bool interactable, bool lock, bool cleared, bool current, bool reward) {
    Button* button = ButtonOf(b, i);
    if (!button) return false;
    button->interactable = interactable;
    return SetChild(b, i, kLockChild, lock) && SetChild(b, i, kClearedChild, cleared) &&
           SetChild(b, i, kCurrentChild, current) && (i == 0 || SetChild(b, i, kRewardChild, reward));
  };
  for (int i = 0; i < n; ++i) {
    GameObject* b = Element(levels, i, "levels");
    if (!b || !set(*b, i, false, true, false, false, false)) return false;
  }
  // The loop includes c itself, so the stored value must be a valid button index. With 10 buttons,
  // 9 is the highest that works; 10 is logged and ends the refresh.
  for (int i = 0; i <= c; ++i) {
    GameObject* b = Element(levels, i, "levels");
    if (!b || !set(*b, i, true, false, true, false, false)) return false;
  }
  GameObject* current = Element(levels, c, "levels");
  if (!current) return false;
  if (!SetChild(*current, c, kLockChild, false) || !SetChild(*current, c, kClearedChild, false) ||
      !SetChild(*current, c, kCurrentChild, true) || (c != 0 && !SetChild(*current, c, kRewardChild, false)))
    return false;
  // The last level has no successor to offer: with 10 buttons and c = 9 this step is skipped.
  if (c < n - 1) {
    GameObject* next = Element(levels, c + 1, "levels");
    if (!next) return false;
    if (!SetChild(*next, c + 1, kLockChild, false) || !SetChild(*next, c + 1, kClearedChild, false) ||
        !SetChild(*next, c + 1, kCurrentChild, false) || !SetChild(*next, c + 1, kRewardChild, true))
      return false;
    Button* button = ButtonOf(*next, c + 1);
    if (!button) return false;
    // The offered level must accept taps although it is not unlocked yet. selectLevelBtn sees its
    // visible reward child and asks for an ad instead of starting the level.
    button->interactable = true;
  }
  // Preselects the current level and replaces any earlier choice, so a tap on another level has to
  // store its own index afterwards, as selectLevelBtn does.
  store.SetInt(keys::kSelectedLevel, c);
  return true;
}

// ---- navigation -------------------------------------------------------------

void MenuController::gotoVahicleSelection() {
  SendEvent("PlayButton_in_MainMenu");
  InterstitialIf("PlayButtonAd");
  GameObject* main = Need(mainPnl, "mainPnl");
  if (!main) return;
  // The event and the ad request above go out in any case; only the panel switch depends on the
  // main panel being open.
  if (main->ActiveSelf()) {
    main->SetActive(false);
    SetShown(EpisodeSelectionPanel, "EpisodeSelectionPanel", true);
  }
}

void MenuController::gotoLevelSelection(int mode) {
  SendEvent("Mode_" + std::to_string(mode) + "_Selected");
  InterstitialIf("ModesButtonAd");
  // The mode must be stored before the refresh, because RefreshLevelGrid reads it to decide whose
  // progress to draw. A failed refresh leaves the new mode stored and the episode panel open.
  engine().store().SetInt(keys::kMode, mode);
  if (!RefreshLevelGrid()) return;
  GameObject* episodes = Need(EpisodeSelectionPanel, "EpisodeSelectionPanel");
  if (!episodes) return;
  if (episodes->ActiveSelf()) {
    episodes->SetActive(false);
    SetShown(LevelSelectPnl, "LevelSelectPnl", true);
  }
}

void MenuController::GoToGamePlayForFreeMode() {
  ProgressStore& store = engine().store();
  if (store.GetInt(keys::kMode02Unlocked) == 0) {
    SetShown(Mode02Warning, "Mode02Warning", true);
    return;
  }
  SendEvent("FreePlayMode_Selected");
  // Free play uses mode 2 with level index 0, from which LevelLoader::LevelResource makes
  // "Mode02/level01".
  store.SetInt(keys::kSelectedLevel, 0);
  store.SetInt(keys::kMode, 2);
  currentSceneChangeDetails::sceneName = kGameplayScene;
  engine().LoadScene(kLoadingScene);
}

void MenuController::selectLevelBtn(int indxx) {
  // Index 0 skips the lookup: a first button without a reward child would fail the check and could
  // never start its level.
  if (indxx != 0) {
    GameObject* b = Element(levels, indxx, "levels");
    GameObject* reward = b ? ChildOf(*b, indxx, kRewardChild) : nullptr;
    if (!reward) return;
    // What the grid shows decides here, not the store: a visible reward child turns the tap into
    // an ad request. The grid must therefore be up to date whenever it can be tapped.
    if (reward->ActiveSelf()) {
      UnlockLevelAsReward(indxx);
      return;
    }
  }
  levelIndex = indxx;
  engine().store().SetInt(keys::kSelectedLevel, indxx);
  gotoGamePlay();
}

void MenuController::gotoGamePlay() { StartSequence(GoToGameplayAfterFrame()); }

Sequence MenuController::GoToGameplayAfterFrame() {
  co_await Wait(0);
  // The ad is only noted here. loadingHandler shows it during its longer wait and clears the flag;
  // its first-visit branch does not look at it.
  if (RemoteSwitch("LevelsButtonAd")) currentSceneChangeDetails::ShowAd = true;
  currentSceneChangeDetails::sceneName = kGameplayScene;
  engine().LoadScene(kLoadingScene);
}

void MenuController::CharSectionBackButton() {
  if (!SetShown(VahicleSelectPnl, "VahicleSelectPnl", false)) return;
  SetShown(mainPnl, "mainPnl", true);
}

void MenuController::GoToEpisodeSelection() {
  GameObject* characters = Need(VahicleSelectPnl, "VahicleSelectPnl");
  if (!characters || !characters->ActiveSelf()) return;
  characters->SetActive(false);
  SetShown(EpisodeSelectionPanel, "EpisodeSelectionPanel", true);
}

void MenuController::settingBtn() {
  if (!SetShown(mainPnl, "mainPnl", false)) return;
  if (!SetShown(settingPnl, "settingPnl", true)) return;
  if (AdController::instance) {
    NativeBannerInstead();
    InterstitialIf("SettingsButtonsAd");
  }
}

void MenuController::exitBtnAction() {
  // The back rule reads every panel, so it needs them all.
  GameObject* main = Need(mainPnl, "mainPnl");
  GameObject* exit = Need(ExitPanel, "ExitPanel");
  GameObject* characters = Need(VahicleSelectPnl, "VahicleSelectPnl");
  GameObject* grid = Need(LevelSelectPnl, "LevelSelectPnl");
  GameObject* settings = Need(settingPnl, "settingPnl");
  GameObject* episodes = Need(EpisodeSelectionPanel, "EpisodeSelectionPanel");
  if (!main || !exit || !characters || !grid || !settings || !episodes) return;
  // The first open panel in this chain wins. The main panel leads to the exit panel, the level
  // grid goes back to the episodes, and the others go back to the main panel. If kWasFirstTime is
  // not 1, an open main panel does not match and the later panels are tried.
  if (main->ActiveSelf() && engine().store().GetInt(keys::kWasFirstTime) == 1) {
    main->SetActive(false);
    exit->SetActive(true);
    if (AdController::instance) {
      NativeBannerInstead();
      InterstitialIf("ExitButtonAd");
    }
  } else if (characters->ActiveSelf()) {
    characters->SetActive(false);
    main->SetActive(true);
  } else if (grid->ActiveSelf()) {
    grid->SetActive(false);
    episodes->SetActive(true);
  } else if (settings->ActiveSelf()) {
    settings->SetActive(false);
    main->SetActive(true);
    BackToStandardBanner();
  } else if (episodes->ActiveSelf()) {
    episodes->SetActive(false);
    main->SetActive(true);
  } else if (exit->ActiveSelf()) {
    exit->SetActive(false);
    main->SetActive(true);
    BackToStandardBanner();
  }
}

// ---- characters -------------------------------------------------------------

void MenuController::NextCharacter() {
  const int last = static_cast<int>(vahicles.size()) - 1;
  // Wraps at the end: with 5 characters, 4 is followed by 0, and a stored index beyond the list
  // also returns to 0. With no characters last is -1, and ShowCharacter then rejects the index.
  vahicleIndx = vahicleIndx >= last ? 0 : vahicleIndx + 1;
  CharacterChangeCheck(vahicleIndx);
}

void MenuController::PreviousCharacter() {
  const int last = static_cast<int>(vahicles.size()) - 1;
  // Wraps at the start: with 5 characters, 0 steps back to 4.
  vahicleIndx = vahicleIndx <= 0 ? last : vahicleIndx - 1;
  CharacterChangeCheck(vahicleIndx);
}

void MenuController::CharacterChangeCheck(int index) {
  if (!ShowCharacter(index)) return;
  // Character 0 counts as owned without a stored key; the others need a 1 under their own key.
  if (index == 0 || engine().store().GetInt(keys::Character(index)) == 1) {
    ShowOwnedCharacterButtons();
    return;
  }
  if (!SetShown(buyBtn, "buyBtn", true) ||
      !SetShown(watchVideoToUnlockCharacter, "watchVideoToUnlockCharacter", true) ||
      !SetShown(SelectBtn, "SelectBtn", false) || !SetShown(VahiclePrice, "VahiclePrice", true))
    return;
  Text* price = Need(VahiclePriceText, "VahiclePriceText");
  // The price list runs parallel to vahicles. If it is too short, the miss is logged and the old
  // price text stays.
  const int* value = price ? At(vahiclePricesValue, index, "vahiclePricesValue") : nullptr;
  if (value) price->text = std::to_string(*value);
}

// The state for an owned character: select is offered, while the price and both ways to unlock are
// hidden. CharacterChangeCheck sets the exact opposite for a locked one, so a new button belongs
// in both places.
bool MenuController::ShowOwnedCharacterButtons() {
  return SetShown(buyBtn, "buyBtn", false) &&
         SetShown(watchVideoToUnlockCharacter, "watchVideoToUnlockCharacter", false) &&
         SetShown(SelectBtn, "SelectBtn", true) && SetShown(VahiclePrice, "VahiclePrice", false);
}

// The ownership test lies in CharacterChangeCheck, which hides SelectBtn on a locked character.
// This method stores whichever index is on view.
void MenuController::selectVahicleBtn() {
  engine().store().SetInt(keys::kSelectedPlayer, vahicleIndx);
  if (!RefreshLevelGrid()) return;
  if (!SetShown(VahicleSelectPnl, "VahicleSelectPnl", false)) return;
  SetShown(EpisodeSelectionPanel, "EpisodeSelectionPanel", true);
}

void MenuController::buyVahicleBtn() {
  ProgressStore& store = engine().store();
  const int* price = At(vahiclePricesValue, vahicleIndx, "vahiclePricesValue");
  if (!price) return;
  // A balance equal to the price is enough: 500 coins buy a character priced at 500 and leave 0.
  if (store.GetInt(keys::kCoins) < *price) {
    NotEnoughCoins("BodySet");
    return;
  }
  store.SetInt(keys::Character(vahicleIndx), 1);
  store.SetInt(keys::kSelectedPlayer, vahicleIndx);
  // The price is widened to 64 bits before the minus sign is applied, because negating the
  // smallest int would overflow.
  store.SetInt(keys::kCoins, keys::SaturatingAdd(store.GetInt(keys::kCoins), -std::int64_t{*price}));
  ShowUnlocked();
}

// For "BodySet" the message names the missing coins: a price of 2000 against a balance of 1500
// gives 500. Any other item is reported with 0.
void MenuController::NotEnoughCoins(const std::string& item) {
  int shortfall = 0;
  if (item == "BodySet") {
    const int* price = At(vahiclePricesValue, vahicleIndx, "vahiclePricesValue");
    if (!price) return;
    shortfall = *price - engine().store().GetInt(keys::kCoins);
  }
  ShowMessage("You Need More Then " + std::to_string(shortfall) + " Coins");
}

// Callers have already stored the unlock, so a missing reference here costs the message but not
// the item.
void MenuController::ShowUnlocked() {
  if (!ShowBalance() || !ShowOwnedCharacterButtons()) return;
  ShowMessage(kUnlockedMessage);
}

void MenuController::ShowMessage(const std::string& text) {
  Text* line = Need(warnningEnoughCoinVahicleTxt, "warnningEnoughCoinVahicleTxt");
  if (!line) return;
  line->gameObject().SetActive(true);
  line->text = text;
  // Every message has its own timer; an older one may hide a newer message early.
  StartSequence(HideMessageLater());
}

Sequence MenuController::HideMessageLater() {
  co_await Wait(kMessageSeconds);
  // The handle is tested again after the wait, since the text may have gone in the meantime. That
  // is no broken reference, so it is not logged through Need.
  if (warnningEnoughCoinVahicleTxt) warnningEnoughCoinVahicleTxt->gameObject().SetActive(false);
}

// ---- rewarded ads -------------------------------------------------------------

void MenuController::WatchVideoForCoins() {
  auto ad = AdController::instance;
  // One request at a time: a tap while one is open must not arm a second reward.
  if (!ad || ad->RewardRequestInFlight()) return;
  // The flag, the grant and the question are all set before ShowAd, so they are in place whenever
  // the outcome arrives.
  RewardVideoCoins = true;
  // The staged writes describe the same change that GiveRewardAfterAd makes for this kind of
  // reward, so the two have to be changed together. The same holds for the level and character
  // grants.
  ad->StageRewardGrant({"menu", "coins", {{keys::kCoins, kRewardCoins, true}}});
  ad->RewardConfirmationText = kCoinsQuestion;
  ad->ShowAd(AdController::AdType::REWARDED_INTERSTITIAL);
}

void MenuController::UnlockLevelAsReward(int index) {
  auto ad = AdController::instance;
  if (ad && ad->RewardRequestInFlight()) return;  // the open request keeps its level
  levelToUnlockAsReward = index;
  if (!ad) return;
  RewardUnlockLevel = true;
  ad->StageRewardGrant(LevelGrant(index));
  ad->RewardConfirmationText = kLevelQuestion;
  ad->ShowAd(AdController::AdType::REWARDED_INTERSTITIAL);
}

void MenuController::WatchVideoAdToUnlockCharacter() {
  auto ad = AdController::instance;
  if (!ad || ad->RewardRequestInFlight()) return;
  RewardUnlockCharacter = true;
  ad->StageRewardGrant(
      {"menu", "character", {{keys::Character(vahicleIndx), 1, false}, {keys::kSelectedPlayer, vahicleIndx, false}}});
  ad->RewardConfirmationText = kCharacterQuestion;
  ad->ShowAd(AdController::AdType::REWARDED_INTERSTITIAL);
}

RewardGrant MenuController::LevelGrant(int index) {
  ProgressStore& store = engine().store();
  const int mode = store.GetInt(keys::kMode, 1);
  RewardGrant grant{"menu", "level", {{keys::ClearLevelsMode(mode), index, false}}};
  // The unlock may open free play, as it does on the screen.
  const int modeOneCleared = mode == 1 ? index : store.GetInt(keys::ClearLevelsMode(1), 0);
  // Tests the mode 1 value as it will be after the grant: the new index in mode 1, the stored
  // value in other modes. Unlocking index 4 in mode 1 adds the free play write, while index 3 does
  // not.
  if (modeOneCleared > 3) grant.writes.push_back({keys::kMode02Unlocked, 1, false});
  return grant;
}

void MenuController::GiveRewardAfterAd(bool value) {
  ProgressStore& store = engine().store();
  // Tests the flags in the same order as the branches below, so the reported kind is the one that
  // is handed out. An empty kind, from a refusal or with no flag set, is reported as not granted.
  const char* kind = !value                  ? ""
                     : RewardVideoCoins      ? "coins"
                     : RewardUnlockLevel     ? "level"
                     : RewardUnlockCharacter ? "character"
                                             : "";
  // The request this outcome answers, as the controller numbered it when it opened.
  const auto ad = AdController::instance;
  // Without a controller the request number is reported as 0.
  const auto request = static_cast<std::int64_t>(ad ? ad->LatestRewardRequestId() : 0);
  engine().events().Emit(
      "reward",
      {{"screen", std::string("menu")}, {"granted", *kind != '\0'}, {"kind", std::string(kind)}, {"request", request}});
  if (!value) {
    // A refusal clears all three flags, so nothing stays armed for the outcome of a later ad.
    RewardVideoCoins = RewardUnlockLevel = RewardUnlockCharacter = false;
    return;
  }
  if (RewardVideoCoins) {
    const int before = store.GetInt(keys::kCoins);
    store.SetInt(keys::kCoins, keys::SaturatingAdd(before, kRewardCoins));
    const std::string balance = std::to_string(store.GetInt(keys::kCoins));
    Text* lvl = Need(lvlCoinTxt, "lvlCoinTxt");
    if (!lvl) return;
    lvl->text = balance;
    Text* main = Need(mainCoinTxt, "mainCoinTxt");
    if (!main) return;
    main->text = balance;
    // The amount is what the balance really gained, not kRewardCoins: if the addition was cut off
    // at its limit, the count-up covers the smaller gain.
    StartSequence(CountUpCharacterCoins(before, store.GetInt(keys::kCoins) - before));
    RewardVideoCoins = false;
  } else if (RewardUnlockLevel) {
    // Written before the refresh, which reads this value as the current level. After a reward for
    // index 4, level 4 becomes current and the offer moves on to index 5 if there is such a
    // button.
    store.SetInt(keys::ClearLevelsMode(store.GetInt(keys::kMode, 1)), levelToUnlockAsReward);
    GameObject* b = Element(levels, levelToUnlockAsReward, "levels");
    if (!b || !SetChild(*b, levelToUnlockAsReward, kRewardChild, false)) return;
    if (!RefreshLevelGrid()) return;
    RewardUnlockLevel = false;
    OpenFreePlayIfEarned();
  } else if (RewardUnlockCharacter) {
    store.SetInt(keys::Character(vahicleIndx), 1);
    store.SetInt(keys::kSelectedPlayer, vahicleIndx);
    ShowUnlocked();
    RewardUnlockCharacter = false;
    // Events count characters from 1, so index 2 is sent as "Character_3_Unlocked_With_Reward".
    SendEvent("Character_" + std::to_string(vahicleIndx + 1) + "_Unlocked_With_Reward");
  }
}

// Repeats the test from OnCreate, so that a level unlocked by an ad opens free play at once and
// not on the next visit to the menu.
void MenuController::OpenFreePlayIfEarned() {
  ProgressStore& store = engine().store();
  if (store.GetInt(keys::ClearLevelsMode(1), 0) > 3) store.SetInt(keys::kMode02Unlocked, 1);
  if (store.GetInt(keys::kMode02Unlocked) == 1) SetShown(Mode02LockImage, "Mode02LockImage", false);
}

// Counts up in fixed steps and ends on the stored balance. If the step were 10, a gain of 25 from
// 1000 would show 1010 and 1020, then left would fall to -5 and the text would end on 1025. An
// amount of 0 or less changes nothing.
Sequence MenuController::CountUpCharacterCoins(int from, int amount) {
  int shown = from;
  for (int left = amount; left > 0;) {
    co_await Wait(0.0001);
    left -= kCountUpStep;
    shown = keys::SaturatingAdd(shown, kCountUpStep);
    // The balance may change under a running count-up (a purchase, another reward): never
    // show coins the player does not hold, and end on what the store holds.
    const int balance = engine().store().GetInt(keys::kCoins);
    if (left <= 0 || shown >= balance) {
      shown = balance;
      left = 0;
    }
    if (vahicleCoinTxt) vahicleCoinTxt->text = std::to_string(shown);
  }
}

// ---- coins, audio, links ------------------------------------------------------

void MenuController::updateCoins() { ShowBalance(); }

// Fills the three balance texts in turn and stops at the first missing one. The false result lets
// ResetPanels and ShowUnlocked stop as well.
bool MenuController::ShowBalance() {
  const std::string balance = std::to_string(engine().store().GetInt(keys::kCoins));
  for (auto [h, name] : {std::pair{&mainCoinTxt, "mainCoinTxt"}, std::pair{&vahicleCoinTxt, "vahicleCoinTxt"},
                         std::pair{&lvlCoinTxt, "lvlCoinTxt"}}) {
    Text* text = Need(*h, name);
    if (!text) return false;
    text->text = balance;
  }
  return true;
}

void MenuController::OnVolumeChange() {
  // Only the event is passed on; the sound manager was given the sliders in OnStart.
  if (auto sound = soundManager::instance) sound->OnVolumeChange();
}

void MenuController::OnMusicVolumeChange() {
  if (auto sound = soundManager::instance) sound->OnMusicVolumeChange();
}

void MenuController::buttonClick() { buttonClick("buttonClick"); }

void MenuController::buttonClick(const std::string& soundName) {
  if (auto sound = soundManager::instance) sound->playEffectSound(soundName);
}

void MenuController::rateUsBtn() { engine().application().OpenURL(rateUsUrl); }
void MenuController::moreAppsBtn() { engine().application().OpenURL(moreAppsUrl); }
void MenuController::QuitApp() { engine().application().Quit(); }

}  // namespace zorv
