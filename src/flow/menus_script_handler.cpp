/*
 * Drives a menu from its main screen through the character carousel to the level list and on to
 * the loading scene. The current choices sit in characterIndex and LevelIndex, which OnStart fills
 * from the progress store; SelectCharacterButton writes the character back and PlayLevel writes
 * the level. Coins and ownership are read from the store again at each use, so the labels and
 * buttons follow what was last saved. Scene objects are resolved from their handles at the moment
 * of use, and one that is gone skips just its own step.
 */
#include "flow/menus_script_handler.h"

#include <algorithm>

#include "ads/ad_controller.h"
#include "flow/clip_sound_manager.h"
#include "flow/constant.h"
#include "flow/loading_sce.h"
#include "flow/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"
#include "platform/world/audio.h"

namespace zorv {
namespace {

constexpr double kNotEnoughMoneySeconds = 2.0;

void SetActive(const Handle<GameObject>& h, bool active) {
  if (GameObject* o = h.Get()) o->SetActive(active);
}

void SetChildActive(GameObject& parent, std::size_t index, bool active) {
  if (GameObject* c = parent.Child(index)) c->SetActive(active);
}

AudioSource* SourceOf(const Handle<GameObject>& h) {
  GameObject* o = h.Get();
  return o ? o->GetComponent<AudioSource>() : nullptr;
}

// Brings an index that stepped past either end back into 0..count-1. The second addition is for
// negatives, since % keeps the sign: -1 of 5 gives -1, then 4, then 4. The count must not be 0.
int Wrap(int value, std::size_t count) {
  const int n = static_cast<int>(count);
  return ((value % n) + n) % n;
}

}  // namespace

void Menus_Script_Handler::OnCreate() { engine().clock().SetTimeScale(1); }

void Menus_Script_Handler::OnStart() {
  if (AdController* ad = AdController::instance.Get()) {
    ad->CheckMyInternet();
    ad->ShowBannerAd();
    ad->HideBannerAd(AdController::BannerAdTypes::NATIVE);
  }
  ProgressStore& store = engine().store();
  // The first-run values go in before ShowCoins and the index reads below, so a new player already
  // sees 1000 coins and starts with LevelIndex 3 (unlock value 4 minus 1).
  if (store.GetInt(keys::kFirstTime) == 0) {
    store.SetInt(keys::kCoins, 1000);
    store.SetInt(keys::kFirstTime, 1);
    store.SetInt(keys::kUnlockLevel, 4);
  }
  ShowCoins();
  characterIndex = store.GetInt(keys::kSelectedPlayer);
  LevelIndex = store.GetInt(keys::kUnlockLevel, 1) - 1;
  GameObject* tagged = engine().FindWithTag("Sound");
  // PlayClickSound resolves this handle on each click; with no tagged object it stays empty and
  // clicks are silent.
  SoundManager = tagged ? tagged->GetHandle() : Handle<GameObject>();
  if (AudioSource* music = SourceOf(MenuMusic)) {
    // A true music status means the music is stopped; OnMusicPressed uses the same sense.
    if (Constant::GetMusicStatus()) {
      music->Stop();
    } else {
      music->Play();
    }
  }
}

void Menus_Script_Handler::ShowCoins() {
  if (Text* t = CoinsMainMenu.Get()) t->text = std::to_string(engine().store().GetInt(keys::kCoins));
}

// ---- screens ----------------------------------------------------------------

void Menus_Script_Handler::playButton() {
  SetActive(main_menu_screen, false);
  SetActive(CharacterSelectPanel, true);
}

void Menus_Script_Handler::SelectCharacterButton() {
  engine().store().SetInt(keys::kSelectedPlayer, characterIndex);
  SetActive(CharacterSelectPanel, false);
  SetActive(level_selection, true);
  inLevelSelection = true;
  // Refreshes the buttons on every entry, so the list matches the unlock value stored at that
  // moment.
  levelCheck();
}

void Menus_Script_Handler::backButton() {
  SetActive(main_menu_screen, true);
  SetActive(level_selection, false);
  inLevelSelection = false;
}

void Menus_Script_Handler::OutOfLevelSection() { inLevelSelection = false; }
void Menus_Script_Handler::OnsettingPressed() { SetActive(SettingDialog, true); }
void Menus_Script_Handler::CloseSetting() { SetActive(SettingDialog, false); }
void Menus_Script_Handler::level_selection_initaliztion() { levelCheck(); }

// ---- character carousel -------------------------------------------------------

void Menus_Script_Handler::NextCharacter() {
  // Wrap divides by the size, so an empty list has to leave here.
  if (characters.empty()) return;
  characterIndex = Wrap(characterIndex + 1, characters.size());
  CharacterChangeCheck(characterIndex);
}

void Menus_Script_Handler::PreviousCharacter() {
  if (characters.empty()) return;
  characterIndex = Wrap(characterIndex - 1, characters.size());
  CharacterChangeCheck(characterIndex);
}

// Shows the one character at `index` and picks between the buy and select buttons. Character 0 is
// owned without a store entry; any other needs a stored 1 under its key, such as "Character3". An
// index outside the list hides them all.
void Menus_Script_Handler::CharacterChangeCheck(int index) {
  for (std::size_t i = 0; i < characters.size(); ++i) SetActive(characters[i], static_cast<int>(i) == index);
  const bool owned = index == 0 || engine().store().GetInt(keys::Character(index)) == 1;
  SetActive(BuyCharButton, !owned);
  SetActive(SelectCharButton, owned);
  SetActive(CharPriceText, !owned);
  if (owned) return;
  GameObject* priceObject = CharPriceText.Get();
  Text* price = priceObject ? priceObject->GetComponent<Text>() : nullptr;
  // A character with no entry in charPrice keeps whatever text the label had.
  if (price && index >= 0 && static_cast<std::size_t>(index) < charPrice.size())
    price->text = std::to_string(charPrice[static_cast<std::size_t>(index)]);
}

void Menus_Script_Handler::BuyCharacter() {
  // A carousel slot without a price cannot be bought.
  if (characterIndex < 0 || static_cast<std::size_t>(characterIndex) >= charPrice.size()) return;
  // The price is taken without asking whether the character is already owned; hiding BuyCharButton
  // for owned characters is what prevents a second charge.
  const int price = charPrice[static_cast<std::size_t>(characterIndex)];
  ProgressStore& store = engine().store();
  const int coins = store.GetInt(keys::kCoins);
  if (coins < price) {
    SetActive(NotEnoughMoney, true);
    // The callback captures a copy of the handle instead of `this`, so it does not depend on this
    // component, and SetActive skips a notice that no longer resolves.
    Invoke([notice = NotEnoughMoney] { SetActive(notice, false); }, kNotEnoughMoneySeconds);
  } else {
    // The price is widened to 64 bits before the sign change, so no int value can overflow there.
    // With 1000 coins and a price of 700 the store gets 300; a price equal to the balance is
    // accepted and leaves 0.
    store.SetInt(keys::kCoins, keys::SaturatingAdd(coins, -std::int64_t{price}));
    SetActive(BuyCharButton, false);
    SetActive(SelectCharButton, true);
    SetActive(CharPriceText, false);
    // This entry is what CharacterChangeCheck reads when the carousel comes back to this
    // character; the button changes above only cover the current view.
    store.SetInt(keys::Character(characterIndex), 1);
  }
  ShowCoins();
}

// ---- level list ----------------------------------------------------------------

void Menus_Script_Handler::levelCheck() {
  // The unlock value is a count of open levels and also the number of the current one; a missing
  // key counts as 1. With 4 stored, buttons 0 to 3 are opened and button 3 is then marked as
  // current.
  const int u = engine().store().GetInt(keys::kUnlockLevel, 1);
  playerPrefUnlockValue = u;
  log().Info("Unlocked Levels Value is : " + std::to_string(u));
  // The list is expected to hold at least `u` buttons; any beyond it are left as they are.
  const std::size_t open = u > 0 ? std::min(static_cast<std::size_t>(u), level.size()) : 0;
  for (std::size_t i = 0; i < open; ++i) {
    GameObject* button = level[i].Get();
    if (!button) continue;
    if (Button* b = button->GetComponent<Button>()) b->interactable = true;
    SetChildActive(*button, 0, false);
    SetChildActive(*button, 1, true);
    SetChildActive(*button, 2, false);
  }
  // Has to follow the loop, which has just given this button the same look as the earlier ones.
  // When the value exceeds the list, say 12 for 10 buttons, all 10 keep the loop's look and none
  // is marked current.
  if (u > 0 && static_cast<std::size_t>(u) <= level.size()) {
    if (GameObject* current = level[static_cast<std::size_t>(u - 1)].Get()) {
      SetChildActive(*current, 0, false);
      SetChildActive(*current, 1, false);
      SetChildActive(*current, 2, true);
    }
  }
}

void Menus_Script_Handler::NextLevel() {
  if (!level.empty()) LevelIndex = Wrap(LevelIndex + 1, level.size());
}

void Menus_Script_Handler::PreviousLevel() {
  if (!level.empty()) LevelIndex = Wrap(LevelIndex - 1, level.size());
}

// LevelIndex counts from 0 and level numbers from 1: index 3 plays level 4.
void Menus_Script_Handler::SelectLevelButton() { PlayLevel(LevelIndex + 1); }

void Menus_Script_Handler::PlayLevel(int levelNumber) {
  // The level number and the loading flag are both set before the scene change is requested.
  engine().store().SetInt(keys::kSelectedLevelAlt, levelNumber);
  LoadingSce::menuOrGamePlay = false;
  engine().LoadScene("LoadingScreen");
}

// ---- settings -------------------------------------------------------------------

void Menus_Script_Handler::OnSoundPressed() {
  // The old status is read once, because both objects and the new status are derived from it.
  const bool off = Constant::GetSoundStatus();
  SetActive(SoundOff, !off);
  SetActive(SoundON, off);
  Constant::SetSoundStatus(!off);
}

void Menus_Script_Handler::OnMusicPressed() {
  AudioSource* music = SourceOf(MenuMusic);
  // The status is true while the music is stopped, so this branch starts it again and stores
  // false.
  if (Constant::GetMusicStatus()) {
    SetActive(MusicOFF, true);
    SetActive(MusicON, false);
    Constant::SetMusicStatus(false);
    if (music) music->Play();
  } else {
    SetActive(MusicOFF, false);
    SetActive(MusicON, true);
    Constant::SetMusicStatus(true);
    if (music) music->Stop();
  }
}

void Menus_Script_Handler::PlayClickSound() {
  GameObject* o = SoundManager.Get();
  // The member SoundManager hides the class of the same name here, so the type needs its
  // namespace.
  if (auto* player = o ? o->GetComponent<zorv::SoundManager>() : nullptr) player->PlaySound(0);
}

// ---- links ------------------------------------------------------------------------

void Menus_Script_Handler::rateUSButton() { engine().application().OpenURL(rateUsUrl); }
void Menus_Script_Handler::OnRateUsMarket() { engine().application().OpenURL(marketDetailsPrefix + packageId); }
void Menus_Script_Handler::moreAppsButton() { engine().application().OpenURL(moreAppsUrl); }
void Menus_Script_Handler::PrivacyPolicy() { engine().application().OpenURL(privacyPolicyUrl); }
void Menus_Script_Handler::TermsOFUse() { engine().application().OpenURL(termsOfUseUrl); }
void Menus_Script_Handler::ExitGame() { engine().Quit(); }

}  // namespace zorv
