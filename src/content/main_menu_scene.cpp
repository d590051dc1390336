/*
 * Builds the main menu in code: a canvas holding the main panel, mode selection, the level grid,
 * the character carousel, settings and the exit question, of which only the main panel starts
 * shown. A MenuController is created first, and BuildMainMenu fills its fields with handles to the
 * parts as MenuSceneBuilder makes them. A press runs from the button's listener through a tested
 * handle into a controller method, except on switch buttons, which set objects active themselves.
 * The lists of levels, characters and prices are filled in index order, because a position in them
 * is the number the rest of the menu uses.
 */
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "content/character_catalogue.h"
#include "content/layout.h"
#include "content/promo_templates.h"
#include "content/scenes.h"
#include "flow/menu_controller.h"
#include "platform/engine/engine.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {

// Also the length of menu.levels. The grid placement knows just two heights, so an eleventh button
// (i = 10) would land exactly on the sixth (i = 5).
constexpr int kLevelButtons = 10;

// Wires the menu's objects the way the editor would: buttons call the controller through a
// handle, and every button also plays the click sound.
class MenuSceneBuilder {
 public:
  // Keeps a handle to the controller rather than the reference, since the listeners copy it and
  // test it at each press.
  MenuSceneBuilder(Engine& e, MenuController& menu) : e_(e), menu_(menu.HandleAs<MenuController>()) {}

  // The active state is set before the caller adds components, so a part made with shown = false
  // is already inactive when they arrive.
  GameObject& Object(std::string name, GameObject& parent, bool shown = true) {
    GameObject& o = e_.CreateObject(std::move(name), &parent);
    o.SetActive(shown);
    return o;
  }

  Text& AddText(std::string name, GameObject& parent, std::string text) {
    return Object(std::move(name), parent).AddComponent<Text>(std::move(text));
  }

  // op and arg are only the label stored with the listener; call does the work. The two are not
  // tied together, so a changed argument has to be changed in both, as with "1" and
  // gotoLevelSelection(1).
  Button& AddButton(std::string name, GameObject& parent, std::string op, std::string arg,
                    std::function<void(MenuController&)> call) {
    auto& button = Object(std::move(name), parent).AddComponent<Button>();
    // Captures copies of the handle and of call, never this: the builder is a local of
    // BuildMainMenu and is gone by the time a button can be pressed.
    button.onClick.Add(std::move(op), std::move(arg), [h = menu_, call = std::move(call)] {
      if (h) call(*h.Get());
    });
    AddClick(button);
    return button;
  }

  // A button that only shows and hides objects, wired in the editor without the controller;
  // each call is labelled after its target ("VahicleSelectPnl.SetActive(true)").
  Button& AddSwitchButton(std::string name, GameObject& parent,
                          std::initializer_list<std::pair<GameObject*, bool>> targets) {
    // Each pair becomes a listener of its own, added in list order, so two targets give two
    // SetActive listeners plus the click sound.
    auto& button = Object(std::move(name), parent).AddComponent<Button>();
    for (const auto& [target, active] : targets) {
      // The pointers come from a temporary list that ends with the call, so the listener keeps a
      // handle and a copy of the flag instead.
      button.onClick.Add(target->Name() + ".SetActive", active ? "true" : "false",
                         [h = target->GetHandle(), show = active] {
                           if (h) h->SetActive(show);
                         });
    }
    AddClick(button);
    return button;
  }

  // For listeners attached without AddButton, such as those of the sliders.
  [[nodiscard]] Handle<MenuController> Menu() const { return menu_; }

 private:
  // Both kinds of button end here, so the sound is added after the button's own listeners. A
  // button made by any other route would be silent.
  void AddClick(Button& button) {
    button.onClick.Add("buttonClick", [h = menu_] {
      if (h) h->buttonClick();
    });
  }

  Engine& e_;
  Handle<MenuController> menu_;
};

}  // namespace

// The controller has to exist before the builder, which takes its handle. Each panel is then
// created hidden or shown, wired and placed, with its handle stored in the controller on the way.
void BuildMainMenu(Engine& e) {
  auto& menu = e.CreateObject("MenuController").AddComponent<MenuController>();
  MenuSceneBuilder b(e, menu);

  GameObject& canvas = e.CreateObject("MainMenuCanvas");

  // Main panel: the one shown when the menu opens.
  GameObject& main = b.Object("mainPnl", canvas);
  menu.mainPnl = main.GetHandle();
  menu.mainCoinTxt = b.AddText("mainCoinTxt", main, "0").HandleAs<Text>();
  Button& play =
      b.AddButton("PlayBtn", main, "gotoVahicleSelection", "", [](MenuController& m) { m.gotoVahicleSelection(); });
  Button& setting = b.AddButton("SettingBtn", main, "settingBtn", "", [](MenuController& m) { m.settingBtn(); });
  // exitBtnAction is shared: the back buttons of the mode, level and settings panels and NoBtn on
  // the exit panel call it too. It takes no argument, so the call itself does not tell which
  // button was pressed.
  Button& exitBtn = b.AddButton("ExitBtn", main, "exitBtnAction", "", [](MenuController& m) { m.exitBtnAction(); });
  Button& rate = b.AddButton("RateUsBtn", main, "rateUsBtn", "", [](MenuController& m) { m.rateUsBtn(); });
  Button& more = b.AddButton("MoreAppsBtn", main, "moreAppsBtn", "", [](MenuController& m) { m.moreAppsBtn(); });
  Button& mainCoins = b.AddButton("WatchVideoForCoinsBtn", main, "WatchVideoForCoins", "",
                                  [](MenuController& m) { m.WatchVideoForCoins(); });
  // Cross-promotion: an image widget rotating through the promoted apps.
  AddCrossPromoWidget(e, &main);
  {
    using namespace layout;
    Fill(main);
    // Offsets run right and down from the anchor, so a part held to the right or bottom edge needs
    // a negative x or y to stay inside.
    At(menu.mainCoinTxt->gameObject(), kTopRight, {-24, 20}, {200, 44});
    CentredAt(play.gameObject(), kCentre, {0, -50}, {340, 96});
    At(mainCoins.gameObject(), kTopLeft, {24, 20}, {320, 56});
    // Centres fall at -465, -155, 155 and 465, symmetric about the middle. The step of 310 is the
    // width of 280 plus a gap of 30, so a fifth button needs a new start as well.
    float x = -465;
    for (Button* bottom : {&setting, &rate, &more, &exitBtn}) {
      CentredAt(bottom->gameObject(), kBottom, {x, -170}, {280, 68});  // above the bottom banner
      x += 310;
    }
  }

  // Mode selection.
  GameObject& modes = b.Object("EpisodeSelectionPanel", canvas, false);
  menu.EpisodeSelectionPanel = modes.GetHandle();
  // Modes 1 and 3 pass their number on to level selection, while mode 2 has a controller method of
  // its own that takes no number.
  Button& mode1 =
      b.AddButton("Mode01Button", modes, "gotoLevelSelection", "1", [](MenuController& m) { m.gotoLevelSelection(1); });
  Button& mode2 = b.AddButton("Mode02Button", modes, "GoToGamePlayForFreeMode", "",
                              [](MenuController& m) { m.GoToGamePlayForFreeMode(); });
  Button& mode3 =
      b.AddButton("Mode03Button", modes, "gotoLevelSelection", "3", [](MenuController& m) { m.gotoLevelSelection(3); });
  menu.Mode01Button = mode1.gameObject().GetHandle();
  menu.Mode02Button = mode2.gameObject().GetHandle();
  menu.Mode03Button = mode3.gameObject().GetHandle();
  // The lock and the status text are children of the mode 2 button, so they move and hide with it.
  // The lock starts shown.
  GameObject& lockImage = b.Object("Mode02LockImage", mode2.gameObject());
  lockImage.AddComponent<Image>().sprite = "lock";
  menu.Mode02LockImage = lockImage.GetHandle();
  menu.Mode02ButtonStatus = b.AddText("Mode02ButtonStatus", mode2.gameObject(), "Free Play").gameObject().GetHandle();
  Button& modesBack = b.AddButton("BackBtn", modes, "exitBtnAction", "", [](MenuController& m) { m.exitBtnAction(); });
  GameObject& warning = b.Object("Mode02Warning", modes, false);
  menu.Mode02Warning = warning.GetHandle();
  Text& warningText = b.AddText("Mode02WarningText", warning, "Clear four levels of Mode 1 to unlock Free Play");
  // The button sits inside the panel it hides, so dismissing the warning needs no controller
  // method.
  Button& warningOk = b.AddSwitchButton("Mode02WarningOkBtn", warning, {{&warning, false}});
  {
    using namespace layout;
    Fill(modes);
    // Centres at -380, 0 and 380; buttons 340 wide leave gaps of 40.
    float x = -380;
    for (Button* mode : {&mode1, &mode2, &mode3}) {
      CentredAt(mode->gameObject(), kCentre, {x, -30}, {340, 200});
      x += 380;
    }
    At(modesBack.gameObject(), kBottomLeft, {24, -24}, {220, 68});
    CentredAt(warning, kCentre, {0, 0}, {760, 300});
    CentredAt(warningText.gameObject(), kTop, {0, 80}, {720, 60});
    CentredAt(warningOk.gameObject(), kBottom, {0, -70}, {220, 68});
  }

  // Level grid, shared by every mode.
  GameObject& levels = b.Object("LevelSelectPnl", canvas, false);
  menu.LevelSelectPnl = levels.GetHandle();
  menu.lvlCoinTxt = b.AddText("lvlCoinTxt", levels, "0").HandleAs<Text>();
  // The index i counts from zero in the object's name, in the label and in selectLevelBtn, and
  // only the visible number is i + 1. For i = 7 the button reads "8" and sits at x = (7 % 5 - 2) *
  // 230 = 0 in the lower row, y = 90.
  for (int i = 0; i < kLevelButtons; ++i) {
    const std::string index = std::to_string(i);
    Button& level = b.AddButton("levels[" + index + "]", levels, "selectLevelBtn", index,
                                [i](MenuController& m) { m.selectLevelBtn(i); });
    GameObject& o = level.gameObject();
    // Children by position: lock, cleared, current, rewarded-unlock marker.
    b.Object("Lock", o);
    b.Object("Cleared", o, false);
    b.Object("Current", o, false);
    b.Object("RewardUnlock", o, false);
    // Added after the four state markers, so that it takes the fifth place and leaves their
    // positions as they are.
    b.AddText("Number", o, std::to_string(i + 1));
    // Pushed once per pass, which keeps menu.levels[i] the button that calls selectLevelBtn(i).
    menu.levels.push_back(o.GetHandle());
    // Two rows of five.
    layout::CentredAt(o, layout::kCentre, {static_cast<float>(i % 5 - 2) * 230.0f, i < 5 ? -90.0f : 90.0f}, {200, 140});
  }
  Button& levelsBack =
      b.AddButton("BackBtn", levels, "exitBtnAction", "", [](MenuController& m) { m.exitBtnAction(); });
  Button& levelsCoins = b.AddButton("WatchVideoForCoinsBtn", levels, "WatchVideoForCoins", "",
                                    [](MenuController& m) { m.WatchVideoForCoins(); });
  GameObject& levelAdPanel = b.Object("WatchVideoToUnlockLevelPanel", levels, false);
  menu.WatchVideoToUnlockLevelPanel = levelAdPanel.GetHandle();
  {
    using namespace layout;
    Fill(levels);
    At(menu.lvlCoinTxt->gameObject(), kTopRight, {-24, 20}, {200, 44});
    At(levelsBack.gameObject(), kBottomLeft, {24, -24}, {220, 68});
    At(levelsCoins.gameObject(), kTopLeft, {24, 20}, {320, 56});
    CentredAt(levelAdPanel, kCentre, {0, 0}, {760, 340});
  }

  // Character carousel.
  GameObject& garagePnl = b.Object("VahicleSelectPnl", canvas, false);
  menu.VahicleSelectPnl = garagePnl.GetHandle();
  menu.vahicleCoinTxt = b.AddText("vahicleCoinTxt", garagePnl, "0").HandleAs<Text>();
  Text& message = b.AddText("warnningEnoughCoinVahicleTxt", garagePnl, "");
  message.gameObject().SetActive(false);
  menu.warnningEnoughCoinVahicleTxt = message.HandleAs<Text>();
  GameObject& preview = b.Object("CharacterPreview", garagePnl);
  // One index ties together the object, its "character_" sprite, its entry in menu.vahicles and
  // its price in menu.vahiclePricesValue. Both pushes must stay in the same pass, or prices would
  // shift against characters. Only the first character starts shown.
  for (int i = 0; i < static_cast<int>(kCharacterCatalogue.size()); ++i) {
    const CharacterOffer& offer = kCharacterCatalogue[static_cast<std::size_t>(i)];
    GameObject& character = b.Object("vahicles[" + std::to_string(i) + "]", preview, i == 0);
    character.AddComponent<Image>().sprite = "character_" + std::to_string(i);
    b.AddText("Name", character, offer.name);
    menu.vahicles.push_back(character.GetHandle());
    menu.vahiclePricesValue.push_back(offer.price);
  }
  b.AddButton("NextBtn", garagePnl, "NextCharacter", "", [](MenuController& m) { m.NextCharacter(); });
  b.AddButton("PreviousBtn", garagePnl, "PreviousCharacter", "", [](MenuController& m) { m.PreviousCharacter(); });
  Button& buy = b.AddButton("buyBtn", garagePnl, "buyVahicleBtn", "", [](MenuController& m) { m.buyVahicleBtn(); });
  // Buy, the video unlock and the price start hidden and Select starts shown, so the carousel
  // opens on the first character as one that can be selected.
  buy.gameObject().SetActive(false);
  menu.buyBtn = buy.gameObject().GetHandle();
  Button& watch = b.AddButton("watchVideoToUnlockCharacter", garagePnl, "WatchVideoAdToUnlockCharacter", "",
                              [](MenuController& m) { m.WatchVideoAdToUnlockCharacter(); });
  watch.gameObject().SetActive(false);
  menu.watchVideoToUnlockCharacter = watch.gameObject().GetHandle();
  Button& select =
      b.AddButton("SelectBtn", garagePnl, "selectVahicleBtn", "", [](MenuController& m) { m.selectVahicleBtn(); });
  menu.SelectBtn = select.gameObject().GetHandle();
  GameObject& price = b.Object("VahiclePrice", garagePnl, false);
  menu.VahiclePrice = price.GetHandle();
  menu.VahiclePriceText = b.AddText("VahiclePriceText", price, "0").HandleAs<Text>();
  // The garage has its own back method, as it can be entered from two panels.
  Button& garageBack = b.AddButton("BackBtn", garagePnl, "CharSectionBackButton", "",
                                   [](MenuController& m) { m.CharSectionBackButton(); });
  Button& garageCoins = b.AddButton("WatchVideoForCoinsBtn", garagePnl, "WatchVideoForCoins", "",
                                    [](MenuController& m) { m.WatchVideoForCoins(); });
  {
    using namespace layout;
    Fill(garagePnl);
    At(menu.vahicleCoinTxt->gameObject(), kTopRight, {-24, 20}, {200, 44});
    CentredAt(message.gameObject(), kTop, {0, 110}, {760, 44});
    CentredAt(preview, kCentre, {0, -40}, {380, 300});
    // The characters all cover the same preview area, so just one should be active at a time.
    for (const auto& character : menu.vahicles) Fill(*character.Get());
    // No reference to the two arrows was kept, so they are found by name. The result is
    // dereferenced at once, so these strings must match the names given to AddButton above.
    CentredAt(*garagePnl.FindChild("NextBtn"), kCentre, {330, -40}, {160, 96});
    CentredAt(*garagePnl.FindChild("PreviousBtn"), kCentre, {-330, -40}, {160, 96});
    // Buy and Select share one rectangle, so they are alternatives: with both active, one would
    // lie over the other.
    CentredAt(buy.gameObject(), kBottom, {0, -70}, {320, 72});
    CentredAt(select.gameObject(), kBottom, {0, -70}, {320, 72});
    CentredAt(watch.gameObject(), kBottom, {360, -70}, {360, 72});
    CentredAt(price, kBottom, {0, -150}, {320, 50});
    Fill(menu.VahiclePriceText->gameObject());
    At(garageBack.gameObject(), kBottomLeft, {24, -24}, {220, 68});
    At(garageCoins.gameObject(), kTopLeft, {24, 20}, {320, 56});
  }

  // The garage opens from the main panel and from mode selection.
  Button& garage = b.AddSwitchButton("GarageBtn", main, {{&garagePnl, true}, {&main, false}});
  // Made this late because the switch needs the garage panel to exist already. Each of the two
  // buttons also hides the panel it stands on, so the garage does not open on top of it.
  Button& characters = b.AddSwitchButton("CharactersBtn", modes, {{&garagePnl, true}, {&modes, false}});
  layout::CentredAt(garage.gameObject(), layout::kCentre, {0, 70}, {340, 68});
  layout::At(characters.gameObject(), layout::kBottomRight, {-24, -24}, {260, 68});

  // Settings.
  GameObject& settings = b.Object("settingPnl", canvas, false);
  menu.settingPnl = settings.GetHandle();
  auto& volume = b.Object("volumeSlider", settings).AddComponent<Slider>();
  auto& music = b.Object("musicSlider", settings).AddComponent<Slider>();
  // Both handles are stored before the listeners are attached, so the controller already knows its
  // sliders when a change is reported.
  menu.volumeSlider = volume.HandleAs<Slider>();
  menu.musicSlider = music.HandleAs<Slider>();
  // The new value is dropped here, because the controller's method takes no argument.
  volume.AddListener([h = b.Menu()](float) {
    if (h) h->OnVolumeChange();
  });
  music.AddListener([h = b.Menu()](float) {
    if (h) h->OnMusicVolumeChange();
  });
  Button& settingsBack =
      b.AddButton("BackBtn", settings, "exitBtnAction", "", [](MenuController& m) { m.exitBtnAction(); });
  {
    using namespace layout;
    Fill(settings);
    // Right of the middle: the settings bring up the native banner at the bottom left.
    CentredAt(volume.gameObject(), kCentre, {290, -60}, {520, 48});
    CentredAt(music.gameObject(), kCentre, {290, 40}, {520, 48});
    At(settingsBack.gameObject(), kBottomRight, {-24, -24}, {220, 68});
  }

  // Exit confirmation.
  GameObject& exit = b.Object("ExitPanel", canvas, false);
  menu.ExitPanel = exit.GetHandle();
  Text& question = b.AddText("ExitQuestion", exit, "Do you really want to quit?");
  Button& yes = b.AddButton("YesBtn", exit, "QuitApp", "", [](MenuController& m) { m.QuitApp(); });
  Button& no = b.AddButton("NoBtn", exit, "exitBtnAction", "", [](MenuController& m) { m.exitBtnAction(); });
  {
    using namespace layout;
    CentredAt(exit, kCentre, {290, 0}, {620, 300});  // right of the middle, clear of the native banner it brings up
    CentredAt(question.gameObject(), kTop, {0, 80}, {580, 50});
    // Centres 260 apart with widths of 220 leave a gap of 40 between the answers.
    CentredAt(yes.gameObject(), kBottom, {-130, -70}, {220, 68});
    CentredAt(no.gameObject(), kBottom, {130, -70}, {220, 68});
  }

  AddMenuShowcase(e);
  // A copy of the audio manager, as an editor scene would carry: it removes itself.
  AddSoundManager(e);
}

}  // namespace zorv
