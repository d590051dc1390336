/*
 * Builds the alternative menu's scenes in code: a start menu, a strip of level buttons, two
 * loading screens and a showcase of models. A builder creates objects, adds components and hands
 * their handles to a manager component, which then works on the scene through those handles.
 * Button callbacks hold a handle too and test it at the click, so a click after the target is gone
 * does nothing. The layout blocks come after creation and look up many children by name, using the
 * result untested: a renamed object must be renamed in its layout block as well.
 */
#include <array>
#include <functional>
#include <string>

#include "content/character_catalogue.h"
#include "content/layout.h"
#include "content/scenes.h"
#include "flow/button_animation.h"
#include "flow/clip_sound_manager.h"
#include "flow/dialog_animation.h"
#include "flow/drag_rotation.h"
#include "flow/level_lock_manager.h"
#include "flow/loading_manager.h"
#include "flow/main_menu_animation.h"
#include "flow/menus_script_handler.h"
#include "flow/player_selector.h"
#include "flow/progress_keys.h"
#include "flow/rotate_bike_menu.h"
#include "flow/rotate_obj.h"
#include "flow/selection_manager.h"
#include "flow/smooth_follow_main_menu.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"
#include "platform/world/animation.h"
#include "platform/world/audio.h"
#include "platform/world/screen.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {

// Gives objects of a series the names of array elements: Indexed("jets", 2) returns "jets[2]".
// Indices count from 0 even where the level number on the button does not.
std::string Indexed(const char* field, std::size_t i) { return std::string(field) + "[" + std::to_string(i) + "]"; }

// The active state is set before any child is added, and a panel that starts hidden is still
// filled and laid out in full, so showing it later takes one SetActive call.
GameObject& Panel(Engine& e, const char* name, GameObject& parent, bool active) {
  GameObject& o = e.CreateObject(name, &parent);
  o.SetActive(active);
  return o;
}

// `fn` takes no arguments, so `op` and `arg` never reach it: a number the callback needs must be
// captured in it as well as passed as text. The returned reference lets a caller add further
// listeners. No click sound is added here; MenuButton does that.
Button& AddButton(Engine& e, GameObject& parent, std::string name, std::string op, std::string arg,
                  std::function<void()> fn) {
  auto& b = e.CreateObject(std::move(name), &parent).AddComponent<Button>();
  b.onClick.Add(std::move(op), std::move(arg), std::move(fn));
  return b;
}

// A button bound to an operation of the alternative menu, with the click sound first.
template <class Op>
Button& MenuButton(Engine& e, GameObject& parent, std::string name, Menus_Script_Handler& menu, std::string op,
                   Op action, std::string arg = {}) {
  // A handle and not a reference, because the listeners outlive this call and the menu may be gone
  // by the time of a click.
  auto h = menu.HandleAs<Menus_Script_Handler>();
  auto& b = e.CreateObject(std::move(name), &parent).AddComponent<Button>();
  b.onClick.Add("PlayClickSound", [h] {
    if (h) h->PlayClickSound();
  });
  // `action` is copied into the listener, so a lambda that captured a value, such as a level
  // number, keeps its own. The handle is tested again here, as this listener runs separately from
  // the sound's.
  b.onClick.Add(std::move(op), std::move(arg), [h, action] {
    if (h) action(*h.Get());
  });
  return b;
}

// Screen-space canvas: its origin is the screen centre, where dialogs rest.
GameObject& Canvas(Engine& e, const char* name) {
  GameObject& c = e.CreateObject(name);
  // On a 1280 by 720 screen this gives (640, 360, 0). The size is read once, when the scene is
  // built.
  c.transform().SetPosition(
      {static_cast<float>(Screen::Width()) / 2.0f, static_cast<float>(Screen::Height()) / 2.0f, 0});
  return c;
}

// Adds a hidden panel to the canvas and the button that opens it to the main screen, so both must
// exist first. The panel answers to its own SelectionManager and not to Menus_Script_Handler, and
// its buttons make no click sound.
void AddJetSelection(Engine& e, GameObject& canvas, GameObject& mainScreen) {
  GameObject& panel = Panel(e, "JetSelection", canvas, false);
  auto& sel = panel.AddComponent<SelectionManager>();
  auto h = sel.HandleAs<SelectionManager>();
  // Names and texts pair up by index, and the loop below runs to the size of this array. A new jet
  // needs an entry in both and both sizes raised, or a text is read past the end or is null.
  const std::array<const char*, 3> jetNames{"Falcon", "Viper", "Thunderbolt"};
  const std::array<const char*, 3> texts{"Fast and light: the falcon turns on a coin.",
                                         "Balanced fighter with twin cannons.",
                                         "Heavy bomber: slow, but it takes a beating."};
  for (std::size_t i = 0; i < jetNames.size(); ++i) {
    GameObject& jet = e.CreateObject(Indexed("jets", i), &panel);
    jet.AddComponent<Image>().sprite = std::string("jet_") + jetNames[i];
    // Copied per turn and captured by value, so each button keeps its own number. The button is a
    // child of its jet and so belongs to the jet on show.
    const int num = static_cast<int>(i);
    AddButton(e, jet, "SelectButton", "jetSelection", std::to_string(num), [h, num] {
      if (h) h->jetSelection(num);
    });
    // Jet 0 and description 0 start on and the rest off, so picture and text agree when the panel
    // first opens.
    jet.SetActive(i == 0);
    GameObject& desc = e.CreateObject(Indexed("descriptions", i), &panel);
    desc.AddComponent<Text>(texts[i]);
    desc.SetActive(i == 0);
    // Both lists are filled in the same turn, so one index picks a jet and its text; the layout
    // loop below depends on it.
    sel.jets.push_back(jet.GetHandle());
    sel.descriptions.push_back(desc.GetHandle());
  }
  AddButton(e, panel, "moveLeft", "moveLeft", {}, [h] {
    if (h) h->moveLeft();
  });
  AddButton(e, panel, "moveRight", "moveRight", {}, [h] {
    if (h) h->moveRight();
  });
  AddButton(e, panel, "backToMain", "backToMain", {}, [h] {
    if (h) h->backToMain();
  });
  // This listener shows the panel; the one that hides the main screen is added at the end of the
  // function. The button lives on that main screen, so its own screen is switched off last.
  auto& open = AddButton(e, mainScreen, "JetButton", "SetActive", "JetSelection", [p = panel.GetHandle()] {
    if (p) p->SetActive(true);
  });
  {
    // One jet on show at a time: its picture, its select button under it, its text below.
    using namespace layout;
    Fill(panel);
    for (std::size_t i = 0; i < sel.jets.size(); ++i) {
      GameObject& jet = *sel.jets[i].Get();
      // Layout y grows downwards. The picture ends at -80 + 130 = 50 and the text starts at 190 -
      // 22 = 168; the select button, placed from the jet's bottom edge, has to fit between them.
      CentredAt(jet, kCentre, {0, -80}, {420, 260});
      At(*jet.FindChild("SelectButton"), kBottom, {0, 90}, {280, 68});
      CentredAt(*sel.descriptions[i].Get(), kCentre, {0, 190}, {760, 44});
    }
    // The arrows' inner edges are at 340 - 80 = 260 from the middle and the picture reaches 210,
    // which leaves 50 free on each side.
    CentredAt(*panel.FindChild("moveLeft"), kCentre, {-340, -80}, {160, 96});
    CentredAt(*panel.FindChild("moveRight"), kCentre, {340, -80}, {160, 96});
    At(*panel.FindChild("backToMain"), kBottomLeft, {24, -24}, {220, 68});
    At(open.gameObject(), kBottom, {0, -60}, {300, 68});
  }
  open.onClick.Add("SetActive", "main_menu_screen", [m = mainScreen.GetHandle()] {
    if (m) m->SetActive(false);
  });
}

}  // namespace

// Fills a scene with things for the menu camera to look at. The camera is created outside
// MenuShowcase, so moving or hiding that root does not carry the camera along.
void AddMenuShowcase(Engine& e) {
  GameObject& showcase = e.CreateObject("MenuShowcase");

  GameObject& hero = e.CreateObject("HeroModel", &showcase);
  hero.AddComponent<Animation>().AddClip("RobotIntocar", 2.5f);
  hero.AddComponent<MainMenuAnimation>();

  auto& cam = e.CreateObject("ShowcaseCamera").AddComponent<SmoothFollowMainMenu>();
  // Spots and yaws pair up by index: target[1] stands at (40, 0, 15) turned by 120 degrees. The
  // yaws are a third of a full turn apart.
  const std::array<Vec3, 3> spots{Vec3{0, 0, 0}, Vec3{40, 0, 15}, Vec3{-35, 0, 25}};
  const std::array<float, 3> yaws{0, 120, 240};
  for (std::size_t i = 0; i < spots.size(); ++i) {
    GameObject& t = e.CreateObject(Indexed("target", i), &showcase);
    t.transform().SetLocalPosition(spots[i]);
    t.transform().SetLocalEulerAngles({0, yaws[i], 0});
    cam.target.push_back(t.GetHandle());
  }
  // Two units above target[0], which stands at the showcase's origin.
  GameObject& extra = e.CreateObject("extraTarget", &showcase);
  extra.transform().SetLocalPosition({0, 2, 0});
  cam.extraTarget = extra.GetHandle();

  GameObject& bike = e.CreateObject("ShowcaseBike", &showcase);
  // The same place as target[1], and the turntable below has that of target[2]. The numbers are
  // written out twice, so a moved spot needs its model moved too, or the camera's target is left
  // empty.
  bike.transform().SetLocalPosition({40, 0, 15});
  auto& spin = bike.AddComponent<rotateBikeMenu>();
  spin.yy = true;
  spin.forword = true;
  GameObject& turntable = e.CreateObject("Turntable", &showcase);
  turntable.transform().SetLocalPosition({-35, 0, 25});
  turntable.AddComponent<RotateObj>().rotateDirection = RotateDirection::RotateY;
}

// Creates the menu component early, because MenuButton takes a handle from it, then fills in its
// fields as each screen is made. The screens are siblings under one canvas, and just the main one
// starts active.
void BuildStartMenu(Engine& e) {
  ProgressStore& store = e.store();
  GameObject& canvas = Canvas(e, "MainCanvas");
  // Stands beside the canvas and not in it, so switching a screen off leaves the component that
  // has to switch it on again untouched.
  auto& menu = e.CreateObject("Menus_Script_Handler").AddComponent<Menus_Script_Handler>();
  menu.MainCanvas = canvas.GetHandle();

  auto& coins = e.CreateObject("CoinsMainMenu", &canvas).AddComponent<Text>("0");
  menu.CoinsMainMenu = coins.HandleAs<Text>();

  // Main screen.
  GameObject& mainScreen = Panel(e, "main_menu_screen", canvas, true);
  menu.main_menu_screen = mainScreen.GetHandle();
  auto& play =
      MenuButton(e, mainScreen, "PlayButton", menu, "playButton", [](Menus_Script_Handler& m) { m.playButton(); });
  play.gameObject().AddComponent<ButtonAnimation>();
  menu.PlayButton = play.gameObject().GetHandle();
  MenuButton(e, mainScreen, "SettingButton", menu, "OnsettingPressed",
             [](Menus_Script_Handler& m) { m.OnsettingPressed(); })
      .gameObject()
      .AddComponent<ButtonAnimation>();
  MenuButton(e, mainScreen, "RateUsButton", menu, "rateUSButton", [](Menus_Script_Handler& m) { m.rateUSButton(); });
  MenuButton(e, mainScreen, "MarketButton", menu, "OnRateUsMarket",
             [](Menus_Script_Handler& m) { m.OnRateUsMarket(); });
  MenuButton(e, mainScreen, "MoreAppsButton", menu, "moreAppsButton",
             [](Menus_Script_Handler& m) { m.moreAppsButton(); });
  MenuButton(e, mainScreen, "PrivacyButton", menu, "PrivacyPolicy", [](Menus_Script_Handler& m) { m.PrivacyPolicy(); });
  MenuButton(e, mainScreen, "TermsButton", menu, "TermsOFUse", [](Menus_Script_Handler& m) { m.TermsOFUse(); });
  MenuButton(e, mainScreen, "ExitButton", menu, "ExitGame", [](Menus_Script_Handler& m) { m.ExitGame(); });
  {
    // Play in the middle, two rows of smaller buttons under it, the coins at the top right.
    using namespace layout;
    At(coins.gameObject(), kTopRight, {-24, 20}, {200, 44});
    Fill(mainScreen);
    CentredAt(play.gameObject(), kCentre, {0, -150}, {340, 96});
    // Names as given to the buttons above. The null fills up the shorter row and ends the inner
    // loop there.
    const char* rows[2][4] = {{"SettingButton", "RateUsButton", "MarketButton", "MoreAppsButton"},
                              {"PrivacyButton", "TermsButton", "ExitButton", nullptr}};
    // Columns fall at x = -435, -145, 145 and 435, which leaves 20 between buttons 270 wide. The
    // second row keeps the same columns, so its three buttons start at the left and are not
    // centred.
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 4 && rows[row][col]; ++col)
        CentredAt(*mainScreen.FindChild(rows[row][col]), kCentre,
                  {static_cast<float>(col) * 290.0f - 435.0f, row == 0 ? -20.0f : 70.0f}, {270, 64});
  }

  // Character carousel: the selected character (always owned) is on show when the panel opens.
  GameObject& charPanel = Panel(e, "CharacterSelectPanel", canvas, false);
  menu.CharacterSelectPanel = charPanel.GetHandle();
  // The stored value is an index into kCharacterCatalogue. One outside the catalogue matches no
  // turn of the loop and leaves every picture hidden at the start.
  const int selected = store.GetInt(keys::kSelectedPlayer);
  for (std::size_t i = 0; i < kCharacterCatalogue.size(); ++i) {
    GameObject& c = e.CreateObject(Indexed("characters", i), &charPanel);
    c.AddComponent<Image>().sprite = std::string("hero_") + kCharacterCatalogue[i].name;
    c.SetActive(static_cast<int>(i) == selected);
    // Pictures and prices are pushed together in catalogue order, so one index serves the picture,
    // its price and the stored selection.
    menu.characters.push_back(c.GetHandle());
    menu.charPrice.push_back(kCharacterCatalogue[i].price);
  }
  auto& selectBtn = MenuButton(e, charPanel, "SelectCharButton", menu, "SelectCharacterButton",
                               [](Menus_Script_Handler& m) { m.SelectCharacterButton(); });
  menu.SelectCharButton = selectBtn.gameObject().GetHandle();
  auto& buyBtn = MenuButton(e, charPanel, "BuyCharButton", menu, "BuyCharacter",
                            [](Menus_Script_Handler& m) { m.BuyCharacter(); });
  // Hidden at first, as is the price, because the character on show when the panel opens is
  // already owned.
  buyBtn.gameObject().SetActive(false);
  menu.BuyCharButton = buyBtn.gameObject().GetHandle();
  GameObject& price = e.CreateObject("CharPriceText", &charPanel);
  price.AddComponent<Text>("0");
  price.SetActive(false);
  menu.CharPriceText = price.GetHandle();
  GameObject& notice = e.CreateObject("NotEnoughMoney", &charPanel);
  notice.AddComponent<Text>("Not enough coins!");
  notice.SetActive(false);
  menu.NotEnoughMoney = notice.GetHandle();
  MenuButton(e, charPanel, "NextCharacter", menu, "NextCharacter", [](Menus_Script_Handler& m) { m.NextCharacter(); });
  MenuButton(e, charPanel, "PreviousCharacter", menu, "PreviousCharacter",
             [](Menus_Script_Handler& m) { m.PreviousCharacter(); });
  {
    using namespace layout;
    Fill(charPanel);
    for (const auto& c : menu.characters) CentredAt(*c.Get(), kCentre, {0, -60}, {380, 300});
    // Select and Buy share one rectangle, so just one of them may be active at a time; with both
    // on, they would cover each other.
    CentredAt(selectBtn.gameObject(), kBottom, {0, -70}, {320, 72});
    CentredAt(buyBtn.gameObject(), kBottom, {0, -70}, {320, 72});
    CentredAt(price, kBottom, {0, -150}, {320, 50});
    CentredAt(notice, kTop, {0, 60}, {600, 44});
    CentredAt(*charPanel.FindChild("NextCharacter"), kCentre, {330, -60}, {160, 96});
    CentredAt(*charPanel.FindChild("PreviousCharacter"), kCentre, {-330, -60}, {160, 96});
  }

  // Level list: every level starts locked; levelCheck() opens the unlocked ones.
  GameObject& levels = Panel(e, "level_selection", canvas, false);
  menu.level_selection = levels.GetHandle();
  // The layout below has room for ten in two rows of five. An eleventh, index 10, would get column
  // 0 of the second row and cover index 5.
  constexpr int kLevels = 10;
  for (int i = 0; i < kLevels; ++i) {
    // Players count levels from 1: the object "level[0]" plays level 1. The callback captures this
    // constant by value.
    const int number = i + 1;
    auto& b = MenuButton(
        e, levels, Indexed("level", static_cast<std::size_t>(i)), menu, "PlayLevel",
        [number](Menus_Script_Handler& m) { m.PlayLevel(number); }, std::to_string(number));
    b.interactable = false;
    GameObject& o = b.gameObject();
    // The order of creation matters: Lock is child 0, Open 1 and Current 2, and the two SetActive
    // calls below pick by index, leaving the lock alone on show. A child added before these would
    // shift them.
    e.CreateObject("Lock", &o).AddComponent<Image>().sprite = "level_lock";
    e.CreateObject("Open", &o).AddComponent<Image>().sprite = "level_open";
    e.CreateObject("Current", &o).AddComponent<Image>().sprite = "level_current";
    o.Child(1)->SetActive(false);
    o.Child(2)->SetActive(false);
    menu.level.push_back(o.GetHandle());
  }
  MenuButton(e, levels, "PreviousLevel", menu, "PreviousLevel", [](Menus_Script_Handler& m) { m.PreviousLevel(); });
  MenuButton(e, levels, "NextLevel", menu, "NextLevel", [](Menus_Script_Handler& m) { m.NextLevel(); });
  auto& selectLvl = MenuButton(e, levels, "SelectLvlButton", menu, "SelectLevelButton",
                               [](Menus_Script_Handler& m) { m.SelectLevelButton(); });
  menu.SelectLvlButton = selectLvl.gameObject().GetHandle();
  MenuButton(e, levels, "BackButton", menu, "backButton", [](Menus_Script_Handler& m) { m.backButton(); });
  {
    using namespace layout;
    Fill(levels);
    for (int i = 0; i < kLevels; ++i) {
      GameObject& o = *menu.level[static_cast<std::size_t>(i)].Get();
      // Index 7 gives 7 % 5 - 2 = 0, the middle column, and y = 30, the lower row. Buttons 180
      // wide at steps of 210 leave 30 between them.
      CentredAt(o, kCentre, {static_cast<float>(i % 5 - 2) * 210.0f, i < 5 ? -130.0f : 30.0f}, {180, 130});
    }
    CentredAt(*levels.FindChild("PreviousLevel"), kBottom, {-330, -150}, {200, 68});
    CentredAt(*levels.FindChild("NextLevel"), kBottom, {330, -150}, {200, 68});
    CentredAt(selectLvl.gameObject(), kBottom, {0, -150}, {300, 68});
    At(*levels.FindChild("BackButton"), kBottomLeft, {24, -24}, {220, 68});
  }

  // Settings dialog; the pictures show what the toggles last left.
  GameObject& settings = Panel(e, "SettingDialog", canvas, false);
  settings.AddComponent<DialogAnimation>();
  menu.SettingDialog = settings.GetHandle();
  // A stored 1 means the sound is off; any other number shows the picture for sound on.
  const bool soundOff = store.GetInt(keys::kSound) == 1;
  const bool musicOff = store.GetInt(keys::kMenuMusic) == 1;
  // The name serves as both object name and sprite. The captures are references, which is enough
  // because the lambda is called only inside this function, unlike the button callbacks. Each
  // toggle calls it twice with opposite flags, so one of its two pictures is on.
  auto picture = [&e, &settings](const char* name, bool active) {
    GameObject& o = e.CreateObject(name, &settings);
    o.AddComponent<Image>().sprite = name;
    o.SetActive(active);
    return o.GetHandle();
  };
  menu.SoundON = picture("SoundON", !soundOff);
  menu.SoundOff = picture("SoundOff", soundOff);
  menu.MusicON = picture("MusicON", musicOff);
  menu.MusicOFF = picture("MusicOFF", !musicOff);
  MenuButton(e, settings, "SoundButton", menu, "OnSoundPressed", [](Menus_Script_Handler& m) { m.OnSoundPressed(); });
  MenuButton(e, settings, "MusicButton", menu, "OnMusicPressed", [](Menus_Script_Handler& m) { m.OnMusicPressed(); });
  MenuButton(e, settings, "CloseButton", menu, "CloseSetting", [](Menus_Script_Handler& m) { m.CloseSetting(); });
  {
    // Each toggle's picture beside its button; the pictures of one toggle share a place.
    using namespace layout;
    CentredAt(settings, kCentre, {0, 0}, {640, 380});
    for (const Handle<GameObject>& o : {menu.SoundON, menu.SoundOff}) CentredAt(*o.Get(), kTop, {-170, 110}, {72, 72});
    for (const Handle<GameObject>& o : {menu.MusicON, menu.MusicOFF}) CentredAt(*o.Get(), kTop, {-170, 210}, {72, 72});
    // The button's left edge is at 60 - 150 = -90 and the picture's right edge at -170 + 36 =
    // -134, so they stand 44 apart. Both use the same y, which keeps them on one line.
    CentredAt(*settings.FindChild("SoundButton"), kTop, {60, 110}, {300, 68});
    CentredAt(*settings.FindChild("MusicButton"), kTop, {60, 210}, {300, 68});
    CentredAt(*settings.FindChild("CloseButton"), kBottom, {0, -56}, {240, 64});
  }

  // Needs the finished canvas and main screen, as it adds a panel to the one and a button to the
  // other.
  AddJetSelection(e, canvas, mainScreen);

  // Clip player, found by its tag.
  GameObject& sound = e.CreateObject("SoundManager");
  sound.SetTag("Sound");
  // Two sources on child objects, so a clip on one need not take the place of a clip on the other.
  // The channel is set for this one; the second keeps the default.
  auto& clipSource = e.CreateObject("SoundAudioSource", &sound).AddComponent<AudioSource>();
  clipSource.channel = "effect";
  auto& animalSource = e.CreateObject("SoundAudioSourceAnimal", &sound).AddComponent<AudioSource>();
  auto& player = sound.AddComponent<SoundManager>();
  player.SoundAudioSource = clipSource.HandleAs<AudioSource>();
  player.SoundAudioSourceAnimal = animalSource.HandleAs<AudioSource>();
  player.buttonClickSound = MakeClip("button_click", 0.2);
  player.levelSuccessSound = MakeClip("level_success", 3.0);
  player.levelFailSound = MakeClip("level_fail", 2.5);
  player.RobotConvert = MakeClip("robot_convert", 1.8);
  player.carAccident = MakeClip("car_accident", 2.2);
  player.womanshout = MakeClip("woman_shout", 1.5);
  player.ambulanc = MakeClip("ambulance", 4.0);
  player.flySound = MakeClip("fly", 1.2);
  player.webthrow = MakeClip("web_throw", 0.6);
  // MenuMusic below makes its own clip from the same name and number, so a change here belongs
  // there too.
  player.menuMusic = MakeClip("menu_theme", 90.0);
  player.gamePlayMusic = MakeClip("gameplay_theme", 120.0);

  // A separate object with a looping source, which lets the menu reach its music without touching
  // the clip player. It is set up here but not started.
  GameObject& music = e.CreateObject("MenuMusic");
  auto& musicSource = music.AddComponent<AudioSource>();
  musicSource.clip = MakeClip("menu_theme", 90.0);
  musicSource.loop = true;
  musicSource.channel = "music";
  menu.MenuMusic = music.GetHandle();

  // Character preview: the selected character, turned by dragging on the carousel.
  GameObject& preview = e.CreateObject("player");
  preview.transform().SetPosition({0, 1, 6});
  auto& selector = preview.AddComponent<PlayerSelector>();
  for (std::size_t i = 0; i < kCharacterCatalogue.size(); ++i) {
    // In catalogue order, so an index means the same character here as on the carousel. The
    // carousel's pictures bear the same names under another parent, so a search by name has to
    // start from the right one.
    GameObject& model = e.CreateObject(Indexed("characters", i), &preview);
    selector.characters.push_back(model.GetHandle());
  }
  // Shares the rectangle of the character pictures. It reaches 190 to each side and the arrows
  // begin at 330 - 80 = 250, so it leaves them free to be clicked.
  GameObject& dragArea = e.CreateObject("DragArea", &charPanel);
  auto& drag = dragArea.AddComponent<dragRotation>();
  drag.player = preview.GetHandle();
  // Over the character's picture; a clear image catches the drag, as an editor's drag area.
  dragArea.AddComponent<Image>().color = Color::Clear();
  layout::CentredAt(dragArea, layout::kCentre, {0, -60}, {380, 300});
}

// The manager comes first because its levelLocks sets the number of buttons and the callbacks need
// its handle. These buttons are made with AddButton, so they have no click sound.
void BuildLevels(Engine& e) {
  GameObject& canvas = Canvas(e, "LevelsCanvas");
  auto& mgr = e.CreateObject("LevelLockManager").AddComponent<LevelLockManager>();
  auto h = mgr.HandleAs<LevelLockManager>();
  auto& bar = e.CreateObject("viewSlider", &canvas).AddComponent<Slider>();
  mgr.viewSlider = bar.HandleAs<Slider>();
  GameObject& content = e.CreateObject("Content", &canvas);
  for (std::size_t i = 0; i < mgr.levelLocks.size(); ++i) {
    // Button 0 stands for level 2, so level 1 has no button here. For i = 3 the object is
    // "buttons[3]", the label "Level 5" and the call startLevel(5).
    const int number = static_cast<int>(i) + 2;
    auto& b = AddButton(e, content, Indexed("buttons", i), "startLevel", std::to_string(number), [h, number] {
      if (h) h->startLevel(number);
    });
    GameObject& o = b.gameObject();
    // Every button starts with its lock showing; nothing in this builder looks at what is
    // unlocked.
    e.CreateObject("lock", &o).AddComponent<Image>().sprite = "level_lock";
    e.CreateObject("label", &o).AddComponent<Text>("Level " + std::to_string(number));
    // Pushed in the order of levelLocks, so entry i of both lists is the same level.
    mgr.buttons.push_back(o.GetHandle());
  }
  AddButton(e, canvas, "moveLeft", "moveLeft", {}, [h] {
    if (h) h->moveLeft();
  });
  AddButton(e, canvas, "moveRight", "moveRight", {}, [h] {
    if (h) h->moveRight();
  });
  auto& back = AddButton(e, canvas, "backToMain", "backToMain", {}, [h] {
    if (h) h->backToMain();
  });
  {
    // A strip of level buttons between its arrows, the scroll bar under it.
    using namespace layout;
    Of(content).Stretch(200, 140, 200, 260);
    for (std::size_t i = 0; i < mgr.buttons.size(); ++i) {
      // Index 6 gives column 1 and the lower row: x = 88 + 176 = 264, y = 75. Buttons 150 wide at
      // steps of 176 leave 26 between them, and the first starts 13 from the left edge. Index 10
      // would land on index 5.
      const float column = static_cast<float>(i % 5), row = i < 5 ? -75.0f : 75.0f;
      CentredAt(*mgr.buttons[i].Get(), {0, 0.5f}, {88.0f + column * 176.0f, row}, {150, 130});
    }
    CentredAt(bar.gameObject(), kBottom, {0, -200}, {760, 40});
    CentredAt(*canvas.FindChild("moveLeft"), {0, 0.5f}, {100, -60}, {140, 96});
    CentredAt(*canvas.FindChild("moveRight"), {1, 0.5f}, {-100, -60}, {140, 96});
    At(back.gameObject(), kBottomLeft, {24, -24}, {220, 68});
  }
}

namespace {
// Builds a loading screen of a picture and a progress bar, run by a LoadingManager. `target` goes
// into LevelName as it is, with no check here that such a scene exists.
void LegacyLoader(Engine& e, const char* canvasName, const char* target) {
  GameObject& canvas = Canvas(e, canvasName);
  GameObject& art = e.CreateObject("LoadingArt", &canvas);
  art.AddComponent<Image>().sprite = "loading_art";
  auto& bar = e.CreateObject("loadingSlider", &canvas).AddComponent<Slider>();
  layout::Fill(art);
  layout::CentredAt(bar.gameObject(), layout::kBottom, {0, -90}, {900, 40});
  auto& mgr = e.CreateObject("LoadingManager").AddComponent<LoadingManager>();
  // Both fields are filled in after the component has been added, so nothing that runs during
  // AddComponent can count on them.
  mgr.LevelName = target;
  mgr.loadingSlider = bar.HandleAs<Slider>();
}
}  // namespace

void BuildLegacyLoading(Engine& e) { LegacyLoader(e, "LoadingCanvas", "GamePlay 3-New"); }
// Builds a loading screen with StartMenu as its target, not the menu itself; that is
// BuildStartMenu's work.
void BuildLegacyStartMenu(Engine& e) { LegacyLoader(e, "StartMenuCanvas", "StartMenu"); }

}  // namespace zorv
