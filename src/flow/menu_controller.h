#pragma once
// The main menu: panels, coin balance, mode/level/character choice, character sales, rewards
// after rewarded ads, the volume sliders and the trip to gameplay through the loading scene.
#include <string>
#include <vector>

#include "ads/reward_receiver.h"
#include "flow/drag_rotation.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/world/ui.h"

namespace zorv {

class MenuController : public Component, public MenuRewardReceiver {
 public:
  static constexpr int kRewardCoins = 500;
  static constexpr int kCountUpStep = 10;
  static constexpr double kMessageSeconds = 3.0;

  // Panels.
  Handle<GameObject> mainPnl;
  Handle<GameObject> VahicleSelectPnl;
  Handle<GameObject> LevelSelectPnl;
  Handle<GameObject> settingPnl;
  Handle<GameObject> EpisodeSelectionPanel;
  Handle<GameObject> ExitPanel;

  // Character carousel.
  Handle<GameObject> buyBtn;
  Handle<GameObject> watchVideoToUnlockCharacter;
  Handle<GameObject> SelectBtn;
  Handle<GameObject> VahiclePrice;
  Handle<Text> VahiclePriceText;

  Handle<Text> mainCoinTxt;
  Handle<Text> vahicleCoinTxt;
  Handle<Text> lvlCoinTxt;
  Handle<Text> warnningEnoughCoinVahicleTxt;  // message line of the character panel

  int vahicleIndx = 0;
  int levelIndex = 0;
  std::vector<Handle<GameObject>> vahicles;  // index = character index
  std::vector<Handle<GameObject>> levels;    // level buttons; children: lock, cleared, current, reward marker
  std::vector<int> vahiclePricesValue;

  Handle<Slider> volumeSlider;
  Handle<Slider> musicSlider;

  // Which reward the pending rewarded ad is for.
  bool RewardVideoCoins = false;
  bool RewardUnlockLevel = false;
  bool RewardUnlockCharacter = false;
  int levelToUnlockAsReward = 0;

  Handle<GameObject> Mode02Warning;
  Handle<GameObject> Mode02LockImage;

  // Scene references kept for the editor; no operation uses them.
  Handle<dragRotation> DragObject;
  Handle<GameObject> WatchVideoToUnlockLevelPanel;
  Handle<GameObject> Mode01Button;
  Handle<GameObject> Mode02Button;
  Handle<GameObject> Mode03Button;
  Handle<GameObject> Mode02ButtonStatus;

  // Store pages.
  std::string rateUsUrl = "https://play.google.com/store/apps/details?id=com.zorvgames.zorv";
  std::string moreAppsUrl = "https://play.google.com/store/apps/developer?id=Zorv+Games";

  // Navigation.
  void gotoVahicleSelection();
  void gotoLevelSelection(int mode);
  void GoToGamePlayForFreeMode();
  void selectLevelBtn(int indxx);
  // Starts the trip to gameplay with the stored level, through the loading scene.
  void gotoGamePlay();
  void CharSectionBackButton();
  void GoToEpisodeSelection();
  void settingBtn();
  void exitBtnAction();

  // Level grid.
  void checkClearLevels();

  // Characters.
  void NextCharacter();
  void PreviousCharacter();
  void CharacterChangeCheck(int index);
  void buyVahicleBtn();
  void selectVahicleBtn();
  void NotEnoughCoins(const std::string& item);

  // Rewarded ads.
  void WatchVideoAdToUnlockCharacter();
  void WatchVideoForCoins();
  void UnlockLevelAsReward(int index);
  void GiveRewardAfterAd(bool value) override;

  void updateCoins();
  void OnVolumeChange();
  void OnMusicVolumeChange();
  void buttonClick();
  void buttonClick(const std::string& soundName);
  void rateUsBtn();
  void moreAppsBtn();
  void QuitApp();

 private:
  // What a level unlock writes, for a request that outlives the menu.
  RewardGrant LevelGrant(int index);
  void OnCreate() override;
  void OnStart() override;

  // Start-up steps, each run on its own.
  void StartAds();
  void ResetPanels();
  void ShowSelectedCharacter();
  void ResetCarouselButtons();
  void PlayMenuMusic();

  // False when a scene reference they need is missing (logged): the caller stops there.
  bool RefreshLevelGrid();
  bool ShowBalance();
  bool ShowOwnedCharacterButtons();
  bool ShowCharacter(int index);
  void ShowUnlocked();
  void ShowMessage(const std::string& text);
  void OpenFreePlayIfEarned();

  Sequence GoToGameplayAfterFrame();
  Sequence HideMessageLater();
  Sequence CountUpCharacterCoins(int from, int amount);
};

}  // namespace zorv
