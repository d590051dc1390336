#pragma once
// The alternative menu: main screen, character carousel with prices, level list with its own
// level counter ("unlockLevel"), settings with sound and music toggles, and link buttons.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/world/ui.h"

namespace zorv {

class Menus_Script_Handler : public Component {
 public:
  Handle<GameObject> CharacterSelectPanel;
  Handle<GameObject> SelectCharButton, BuyCharButton;
  Handle<GameObject> CharPriceText;  // carries a Text
  Handle<GameObject> NotEnoughMoney;
  std::vector<Handle<GameObject>> characters;
  std::vector<int> charPrice;
  Handle<GameObject> main_menu_screen, level_selection, SettingDialog;
  Handle<Text> CoinsMainMenu;
  int characterIndex = 0;
  int LevelIndex = 0;
  std::vector<Handle<GameObject>> level;  // level buttons, index = level number - 1
  int playerPrefUnlockValue = 0;
  bool inLevelSelection = false;
  Handle<GameObject> SoundManager;  // the object tagged "Sound", found when started
  Handle<GameObject> SoundON, SoundOff, MusicON, MusicOFF;
  Handle<GameObject> MenuMusic;  // carries the menu's AudioSource
  // Scene references the operations leave alone.
  Handle<GameObject> MainCanvas, PlayButton, ModeSelection, SelectLvlButton, level2, enableHints_loadingScreen;

  // Link settings.
  std::string rateUsUrl = "https://play.google.com/store/apps/details?id=com.zorvgames.zorv&reviewId=0";
  std::string marketDetailsPrefix = "market://details?id=";
  std::string packageId = "com.zorvgames.zorv";
  std::string moreAppsUrl = "https://play.google.com/store/apps/dev?id=zorvgames";
  std::string privacyPolicyUrl = "https://zorvgames.com/privacy-policy.html";
  std::string termsOfUseUrl = "https://zorvgames.com/terms-of-use.html";

  void playButton();
  void SelectCharacterButton();
  void NextCharacter();
  void PreviousCharacter();
  void CharacterChangeCheck(int index);
  void BuyCharacter();
  void level_selection_initaliztion();
  void levelCheck();
  void NextLevel();
  void PreviousLevel();
  void SelectLevelButton();
  void PlayLevel(int levelNumber);
  void backButton();
  void OutOfLevelSection();
  void OnsettingPressed();
  void CloseSetting();
  void OnSoundPressed();
  void OnMusicPressed();
  void PlayClickSound();
  void rateUSButton();
  void OnRateUsMarket();
  void moreAppsButton();
  void PrivacyPolicy();
  void TermsOFUse();
  void ExitGame();

 private:
  void OnCreate() override;
  void OnStart() override;
  void ShowCoins();
};

}  // namespace zorv
