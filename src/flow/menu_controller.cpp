#include "flow/menu_controller.h"

#include <stdexcept>
#include <string_view>

#include "ads/ad_controller.h"
#include "ads/remote_switches.h"
#include "flow/current_scene_change_details.h"
#include "flow/progress_keys.h"
#include "flow/sound_manager.h"
#include "platform/engine/engine.h"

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
constexpr std::size_t kRewardChild = 3;

// A broken scene reference stops the operation that needs it, like a failed editor reference
// would; the caller logs it and the game goes on.
[[noreturn]] void Fault(const std::string& what) { throw std::runtime_error(what); }

template <class T>
T& Need(const Handle<T>& h, std::string_view name) {
  if (!h) Fault(std::string(name) + " is not set");
  return *h.Get();
}

template <class T>
const T& At(const std::vector<T>& list, int index, std::string_view name) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size())
    Fault("index " + std::to_string(index) + " is out of range of " + std::string(name) + " (" +
          std::to_string(list.size()) + " entries)");
  return list[static_cast<std::size_t>(index)];
}

GameObject& Element(const std::vector<Handle<GameObject>>& list, int index, std::string_view name) {
  const Handle<GameObject>& h = At(list, index, name);
  if (!h) Fault(std::string(name) + "[" + std::to_string(index) + "] is not set");
  return *h.Get();
}

GameObject& ChildOf(GameObject& button, int index, std::size_t child) {
  GameObject* c = button.Child(child);
  if (!c) Fault("levels[" + std::to_string(index) + "] has no child " + std::to_string(child));
  return *c;
}

Button& ButtonOf(GameObject& button, int index) {
  auto* b = button.GetComponent<Button>();
  if (!b) Fault("levels[" + std::to_string(index) + "] has no Button");
  return *b;
}

void SetShown(const Handle<GameObject>& h, std::string_view name, bool shown) { Need(h, name).SetActive(shown); }
[[nodiscard]] bool IsShown(const Handle<GameObject>& h, std::string_view name) { return Need(h, name).ActiveSelf(); }

template <class F>
void Guarded(Log& log, F&& fn) noexcept {
  try {
    fn();
  } catch (const std::exception& e) {
    log.Error(std::string("Exception: ") + e.what());
  }
}

void SendEvent(const std::string& name) {
  if (auto ad = AdController::instance)
    if (auto fb = ad->fbhandler) fb->CustomEvent(name);
}

void InterstitialIf(std::string_view remoteSwitch) {
  if (!RemoteSwitch(remoteSwitch)) return;
  if (auto ad = AdController::instance) ad->ShowAd(AdController::AdType::INTERSTITIAL);
}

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
  if (musicSlider) musicSlider->SetValueWithoutNotify(store.GetFloat(keys::kMusicVolume, 1.0f));
  if (volumeSlider) volumeSlider->SetValueWithoutNotify(store.GetFloat(keys::kGameVolume, 1.0f));
  if (store.GetInt(keys::kFirtTime) == 0) {
    store.SetInt(keys::kCoins, 1000);
    store.SetInt(keys::kFirtTime, 1);
    store.SetInt(keys::kWasFirstTime, 1);
  }
  if (store.GetInt(keys::ClearLevelsMode(1), 0) > 3) store.SetInt(keys::kMode02Unlocked, 1);
  if (store.GetInt(keys::kMode02Unlocked) == 1 && Mode02LockImage) Mode02LockImage->SetActive(false);
}

void MenuController::OnStart() {
  if (auto sound = soundManager::instance) {
    sound->volumeSlider = volumeSlider;
    sound->musicSlider = musicSlider;
  }
  // One broken scene reference must not keep the rest of the menu from coming up.
  Guarded(log(), [this] { StartAds(); });
  Guarded(log(), [this] { ResetPanels(); });
  Guarded(log(), [this] { ShowSelectedCharacter(); });
  Guarded(log(), [this] { ResetCarouselButtons(); });
  Guarded(log(), [this] { RefreshLevelGrid(); });
  Guarded(log(), [this] { PlayMenuMusic(); });
  // The pointer is the touch screen on phones: nothing to unlock or show.
}

void MenuController::StartAds() {
  if (auto ad = AdController::instance) {
    ad->CheckMyInternet();
    ad->ShowBannerAd();
    ad->hideNativeBannerAd();
  }
}

void MenuController::ResetPanels() {
  SetShown(VahicleSelectPnl, "VahicleSelectPnl", false);
  SetShown(LevelSelectPnl, "LevelSelectPnl", false);
  SetShown(settingPnl, "settingPnl", false);
  Need(warnningEnoughCoinVahicleTxt, "warnningEnoughCoinVahicleTxt").gameObject().SetActive(false);
  ShowBalance();
  if (currentSceneChangeDetails::GotoModesFromGameplay) {
    SetShown(mainPnl, "mainPnl", false);
    SetShown(EpisodeSelectionPanel, "EpisodeSelectionPanel", true);
    currentSceneChangeDetails::GotoModesFromGameplay = false;
  } else {
    SetShown(mainPnl, "mainPnl", true);
  }
}

void MenuController::ShowSelectedCharacter() {
  vahicleIndx = engine().store().GetInt(keys::kSelectedPlayer, 0);
  // The carousel opens on the stored character, so what the player sees is what select picks.
  for (int i = 0; i < static_cast<int>(vahicles.size()); ++i) Element(vahicles, i, "vahicles").SetActive(false);
  Element(vahicles, vahicleIndx, "vahicles").SetActive(true);
}

void MenuController::ResetCarouselButtons() { ShowOwnedCharacterButtons(); }

void MenuController::PlayMenuMusic() {
  auto sound = soundManager::instance;
  if (!sound) return;
  const MusicSet& set = At(sound->backgroundMusicClips, 0, "backgroundMusicClips");
  int pick = engine().random().Range(0, static_cast<int>(set.clips.size()));
  sound->playMusicSound(At(set.clips, pick, "backgroundMusicClips[0].clips"), set.maxVolum);
}

// ---- level grid -------------------------------------------------------------

void MenuController::checkClearLevels() {
  Guarded(log(), [this] { RefreshLevelGrid(); });
}

void MenuController::RefreshLevelGrid() {
  ProgressStore& store = engine().store();
  const int c = store.GetInt(keys::ClearLevelsMode(store.GetInt(keys::kMode, 1)), 0);
  const int n = static_cast<int>(levels.size());
  for (int i = 0; i < n; ++i) {
    GameObject& b = Element(levels, i, "levels");
    ButtonOf(b, i).interactable = false;
    ChildOf(b, i, kLockChild).SetActive(true);
    ChildOf(b, i, kClearedChild).SetActive(false);
    ChildOf(b, i, kCurrentChild).SetActive(false);
    if (i != 0) ChildOf(b, i, kRewardChild).SetActive(false);
  }
  for (int i = 0; i <= c; ++i) {
    GameObject& b = Element(levels, i, "levels");
    ButtonOf(b, i).interactable = true;
    ChildOf(b, i, kLockChild).SetActive(false);
    ChildOf(b, i, kClearedChild).SetActive(true);
    ChildOf(b, i, kCurrentChild).SetActive(false);
    if (i != 0) ChildOf(b, i, kRewardChild).SetActive(false);
  }
  GameObject& current = Element(levels, c, "levels");
  ChildOf(current, c, kLockChild).SetActive(false);
  ChildOf(current, c, kClearedChild).SetActive(false);
  ChildOf(current, c, kCurrentChild).SetActive(true);
  if (c != 0) ChildOf(current, c, kRewardChild).SetActive(false);
  if (c < n - 1) {
    GameObject& next = Element(levels, c + 1, "levels");
    ChildOf(next, c + 1, kLockChild).SetActive(false);
    ChildOf(next, c + 1, kClearedChild).SetActive(false);
    ChildOf(next, c + 1, kCurrentChild).SetActive(false);
    ChildOf(next, c + 1, kRewardChild).SetActive(true);
    ButtonOf(next, c + 1).interactable = true;
  }
  store.SetInt(keys::kSelectedLevel, c);
}

// ---- navigation -------------------------------------------------------------

void MenuController::gotoVahicleSelection() {
  Guarded(log(), [this] {
    SendEvent("PlayButton_in_MainMenu");
    InterstitialIf("PlayButtonAd");
    if (IsShown(mainPnl, "mainPnl")) {
      SetShown(mainPnl, "mainPnl", false);
      SetShown(EpisodeSelectionPanel, "EpisodeSelectionPanel", true);
    }
  });
}

void MenuController::gotoLevelSelection(int mode) {
  Guarded(log(), [this, mode] {
    SendEvent("Mode_" + std::to_string(mode) + "_Selected");
    InterstitialIf("ModesButtonAd");
    engine().store().SetInt(keys::kMode, mode);
    RefreshLevelGrid();
    if (IsShown(EpisodeSelectionPanel, "EpisodeSelectionPanel")) {
      SetShown(EpisodeSelectionPanel, "EpisodeSelectionPanel", false);
      SetShown(LevelSelectPnl, "LevelSelectPnl", true);
    }
  });
}

void MenuController::GoToGamePlayForFreeMode() {
  Guarded(log(), [this] {
    ProgressStore& store = engine().store();
    if (store.GetInt(keys::kMode02Unlocked) == 0) {
      SetShown(Mode02Warning, "Mode02Warning", true);
      return;
    }
    SendEvent("FreePlayMode_Selected");
    store.SetInt(keys::kSelectedLevel, 0);
    store.SetInt(keys::kMode, 2);
    currentSceneChangeDetails::sceneName = kGameplayScene;
    engine().LoadScene(kLoadingScene);
  });
}

void MenuController::selectLevelBtn(int indxx) {
  Guarded(log(), [this, indxx] {
    if (indxx != 0 && ChildOf(Element(levels, indxx, "levels"), indxx, kRewardChild).ActiveSelf()) {
      UnlockLevelAsReward(indxx);
      return;
    }
    levelIndex = indxx;
    engine().store().SetInt(keys::kSelectedLevel, indxx);
    gotoGamePlay();
  });
}

void MenuController::gotoGamePlay() { StartSequence(GoToGameplayAfterFrame()); }

Sequence MenuController::GoToGameplayAfterFrame() {
  co_await Wait(0);
  if (RemoteSwitch("LevelsButtonAd")) currentSceneChangeDetails::ShowAd = true;
  currentSceneChangeDetails::sceneName = kGameplayScene;
  engine().LoadScene(kLoadingScene);
}

void MenuController::CharSectionBackButton() {
  Guarded(log(), [this] {
    SetShown(VahicleSelectPnl, "VahicleSelectPnl", false);
    SetShown(mainPnl, "mainPnl", true);
  });
}

void MenuController::GoToEpisodeSelection() {
  Guarded(log(), [this] {
    if (!IsShown(VahicleSelectPnl, "VahicleSelectPnl")) return;
    SetShown(VahicleSelectPnl, "VahicleSelectPnl", false);
    SetShown(EpisodeSelectionPanel, "EpisodeSelectionPanel", true);
  });
}

void MenuController::settingBtn() {
  Guarded(log(), [this] {
    SetShown(mainPnl, "mainPnl", false);
    SetShown(settingPnl, "settingPnl", true);
    if (AdController::instance) {
      NativeBannerInstead();
      InterstitialIf("SettingsButtonsAd");
    }
  });
}

void MenuController::exitBtnAction() {
  Guarded(log(), [this] {
    if (IsShown(mainPnl, "mainPnl") && engine().store().GetInt(keys::kWasFirstTime) == 1) {
      SetShown(mainPnl, "mainPnl", false);
      SetShown(ExitPanel, "ExitPanel", true);
      if (AdController::instance) {
        NativeBannerInstead();
        InterstitialIf("ExitButtonAd");
      }
    } else if (IsShown(VahicleSelectPnl, "VahicleSelectPnl")) {
      SetShown(VahicleSelectPnl, "VahicleSelectPnl", false);
      SetShown(mainPnl, "mainPnl", true);
    } else if (IsShown(LevelSelectPnl, "LevelSelectPnl")) {
      SetShown(LevelSelectPnl, "LevelSelectPnl", false);
      SetShown(EpisodeSelectionPanel, "EpisodeSelectionPanel", true);
    } else if (IsShown(settingPnl, "settingPnl")) {
      SetShown(settingPnl, "settingPnl", false);
      SetShown(mainPnl, "mainPnl", true);
      BackToStandardBanner();
    } else if (IsShown(EpisodeSelectionPanel, "EpisodeSelectionPanel")) {
      SetShown(EpisodeSelectionPanel, "EpisodeSelectionPanel", false);
      SetShown(mainPnl, "mainPnl", true);
    } else if (IsShown(ExitPanel, "ExitPanel")) {
      SetShown(ExitPanel, "ExitPanel", false);
      SetShown(mainPnl, "mainPnl", true);
      BackToStandardBanner();
    }
  });
}

// ---- characters -------------------------------------------------------------

void MenuController::NextCharacter() {
  const int last = static_cast<int>(vahicles.size()) - 1;
  vahicleIndx = vahicleIndx >= last ? 0 : vahicleIndx + 1;
  CharacterChangeCheck(vahicleIndx);
}

void MenuController::PreviousCharacter() {
  const int last = static_cast<int>(vahicles.size()) - 1;
  vahicleIndx = vahicleIndx <= 0 ? last : vahicleIndx - 1;
  CharacterChangeCheck(vahicleIndx);
}

void MenuController::CharacterChangeCheck(int index) {
  Guarded(log(), [this, index] {
    for (int i = 0; i < static_cast<int>(vahicles.size()); ++i) Element(vahicles, i, "vahicles").SetActive(false);
    Element(vahicles, index, "vahicles").SetActive(true);
    if (index == 0 || engine().store().GetInt(keys::Character(index)) == 1) {
      ShowOwnedCharacterButtons();
      return;
    }
    SetShown(buyBtn, "buyBtn", true);
    SetShown(watchVideoToUnlockCharacter, "watchVideoToUnlockCharacter", true);
    SetShown(SelectBtn, "SelectBtn", false);
    SetShown(VahiclePrice, "VahiclePrice", true);
    Need(VahiclePriceText, "VahiclePriceText").text = std::to_string(At(vahiclePricesValue, index, "vahiclePricesValue"));
  });
}

void MenuController::ShowOwnedCharacterButtons() {
  SetShown(buyBtn, "buyBtn", false);
  SetShown(watchVideoToUnlockCharacter, "watchVideoToUnlockCharacter", false);
  SetShown(SelectBtn, "SelectBtn", true);
  SetShown(VahiclePrice, "VahiclePrice", false);
}

void MenuController::selectVahicleBtn() {
  Guarded(log(), [this] {
    engine().store().SetInt(keys::kSelectedPlayer, vahicleIndx);
    RefreshLevelGrid();
    SetShown(VahicleSelectPnl, "VahicleSelectPnl", false);
    SetShown(EpisodeSelectionPanel, "EpisodeSelectionPanel", true);
  });
}

void MenuController::buyVahicleBtn() {
  Guarded(log(), [this] {
    ProgressStore& store = engine().store();
    const int price = At(vahiclePricesValue, vahicleIndx, "vahiclePricesValue");
    if (store.GetInt(keys::kCoins) < price) {
      NotEnoughCoins("BodySet");
      return;
    }
    store.SetInt(keys::Character(vahicleIndx), 1);
    store.SetInt(keys::kSelectedPlayer, vahicleIndx);
    store.SetInt(keys::kCoins, store.GetInt(keys::kCoins) - price);
    ShowUnlocked();
  });
}

void MenuController::NotEnoughCoins(const std::string& item) {
  Guarded(log(), [this, &item] {
    int shortfall = 0;
    if (item == "BodySet")
      shortfall = At(vahiclePricesValue, vahicleIndx, "vahiclePricesValue") - engine().store().GetInt(keys::kCoins);
    ShowMessage("You Need More Then " + std::to_string(shortfall) + " Coins");
  });
}

void MenuController::ShowUnlocked() {
  ShowBalance();
  ShowOwnedCharacterButtons();
  ShowMessage(kUnlockedMessage);
}

void MenuController::ShowMessage(const std::string& text) {
  Text& line = Need(warnningEnoughCoinVahicleTxt, "warnningEnoughCoinVahicleTxt");
  line.gameObject().SetActive(true);
  line.text = text;
  // Every message has its own timer; an older one may hide a newer message early.
  StartSequence(HideMessageLater());
}

Sequence MenuController::HideMessageLater() {
  co_await Wait(kMessageSeconds);
  if (warnningEnoughCoinVahicleTxt) warnningEnoughCoinVahicleTxt->gameObject().SetActive(false);
}

// ---- rewarded ads -------------------------------------------------------------

void MenuController::WatchVideoForCoins() {
  auto ad = AdController::instance;
  if (!ad) return;
  RewardVideoCoins = true;
  ad->RewardConfirmationText = kCoinsQuestion;
  ad->ShowAd(AdController::AdType::REWARDED_INTERSTITIAL);
}

void MenuController::UnlockLevelAsReward(int index) {
  levelToUnlockAsReward = index;
  auto ad = AdController::instance;
  if (!ad) return;
  RewardUnlockLevel = true;
  ad->RewardConfirmationText = kLevelQuestion;
  ad->ShowAd(AdController::AdType::REWARDED_INTERSTITIAL);
}

void MenuController::WatchVideoAdToUnlockCharacter() {
  auto ad = AdController::instance;
  if (!ad) return;
  RewardUnlockCharacter = true;
  ad->RewardConfirmationText = kCharacterQuestion;
  ad->ShowAd(AdController::AdType::REWARDED_INTERSTITIAL);
}

void MenuController::GiveRewardAfterAd(bool value) {
  Guarded(log(), [this, value] {
    ProgressStore& store = engine().store();
    if (!value) {
      RewardVideoCoins = RewardUnlockLevel = RewardUnlockCharacter = false;
      return;
    }
    if (RewardVideoCoins) {
      const int before = store.GetInt(keys::kCoins);
      store.SetInt(keys::kCoins, before + kRewardCoins);
      const std::string balance = std::to_string(store.GetInt(keys::kCoins));
      Need(lvlCoinTxt, "lvlCoinTxt").text = balance;
      Need(mainCoinTxt, "mainCoinTxt").text = balance;
      StartSequence(CountUpCharacterCoins(before, kRewardCoins));
      RewardVideoCoins = false;
    } else if (RewardUnlockLevel) {
      store.SetInt(keys::ClearLevelsMode(store.GetInt(keys::kMode, 1)), levelToUnlockAsReward);
      ChildOf(Element(levels, levelToUnlockAsReward, "levels"), levelToUnlockAsReward, kRewardChild).SetActive(false);
      RefreshLevelGrid();
      RewardUnlockLevel = false;
      OpenFreePlayIfEarned();
    } else if (RewardUnlockCharacter) {
      store.SetInt(keys::Character(vahicleIndx), 1);
      store.SetInt(keys::kSelectedPlayer, vahicleIndx);
      ShowUnlocked();
      RewardUnlockCharacter = false;
      SendEvent("Character_" + std::to_string(vahicleIndx + 1) + "_Unlocked_With_Reward");
    }
  });
}

void MenuController::OpenFreePlayIfEarned() {
  ProgressStore& store = engine().store();
  if (store.GetInt(keys::ClearLevelsMode(1), 0) > 3) store.SetInt(keys::kMode02Unlocked, 1);
  if (store.GetInt(keys::kMode02Unlocked) == 1) SetShown(Mode02LockImage, "Mode02LockImage", false);
}

Sequence MenuController::CountUpCharacterCoins(int from, int amount) {
  int shown = from;
  for (int left = amount; left > 0;) {
    co_await Wait(0.0001);
    left -= kCountUpStep;
    shown += kCountUpStep;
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

void MenuController::updateCoins() {
  Guarded(log(), [this] { ShowBalance(); });
}

void MenuController::ShowBalance() {
  const std::string balance = std::to_string(engine().store().GetInt(keys::kCoins));
  Need(mainCoinTxt, "mainCoinTxt").text = balance;
  Need(vahicleCoinTxt, "vahicleCoinTxt").text = balance;
  Need(lvlCoinTxt, "lvlCoinTxt").text = balance;
}

void MenuController::OnVolumeChange() {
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
