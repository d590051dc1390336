// The window's pictures, drawn offscreen by SDL's software renderer into a surface (no display,
// no video driver) and read back: each screen is checked for what must be on it, by the rects
// the layout gave and the colours the window draws in, not against stored images.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ad_controller.h"
#include "app/game_session.h"
#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "app/window/frame_renderer.h"
#include "app/window/input_router.h"
#include "app/window/png_writer.h"
#include "app/window/portrait_layout.h"
#include "log_capture.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/progress_store.h"
#include "platform/world/overlay.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

bool Near(SDL_Color got, const Color& want, int tolerance = 6) {
  auto close = [tolerance](Uint8 a, float b) {
    return std::abs(static_cast<int>(a) - static_cast<int>(b * 255.0f + 0.5f)) <= tolerance;
  };
  return close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b);
}
bool White(SDL_Color c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool Enemy(SDL_Color c) { return c.r > 110 && c.g < 70 && c.b < 70; }

struct Count {
  int pixels = 0, matching = 0;
};
template <class Pred>
Count CountIn(const Picture& p, const Rect& r, Pred pred) {
  Count c;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      ++c.pixels;
      if (pred(p.At(x, y))) ++c.matching;
    }
  return c;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class WindowRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionSettings settings;
    settings.fresh = true;
    session_ = std::make_unique<GameSession>(std::move(settings));
    ASSERT_EQ(session_->Start(), std::nullopt);
    runner_ = std::make_unique<ScenarioRunner>(*session_);
    Resize(kWidth, kHeight);
  }
  void TearDown() override {
    input_.reset();
    runner_.reset();
    FreePicture();
    session_.reset();
  }
  // A screen of another size: the picture, the game's screen and the layout follow.
  void Resize(int width, int height) {
    FreePicture();
    width_ = width;
    height_ = height;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    FitGameScreen(session_->engine(), width, height);
    frame_ = std::make_unique<FrameRenderer>(renderer_, nullptr);
  }
  void FreePicture() {
    input_.reset();
    frame_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
  }

  void Play(std::string_view script) {
    ScenarioParse parsed = ParseScenario(std::string(script), "test");
    ASSERT_TRUE(parsed.Ok()) << parsed.errors.front();
    const RunOutcome outcome = runner_->Run(parsed.scenario);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.message;
  }
  // The menu, as the scenarios reach it: the ads start-up scene, the logo, then the menu.
  void ToMenu() { Play("wait 16.1\nexpect scene MainMenu\n"); }
  void ToLevel() {
    ToMenu();
    Play(
        "press gotoVahicleSelection\nwait 4\nad close\nwait 1\npress gotoLevelSelection 1\npress selectLevelBtn 0\n"
        "wait 9.2\nexpect scene \"GamePlay 3-New\"\nwait 1\n");
  }

  Picture Draw() {
    frame_->Draw(session_->engine(), {});
    return ReadPicture(renderer_);
  }
  const WidgetBox* Box(std::string_view name) const {
    for (const WidgetBox& b : frame_->Widgets())
      if (const GameObject* o = b.object.Get(); o && o->Name() == name) return &b;
    return nullptr;
  }

  // A button is drawn where the layout put it: its rect mostly in its colour, with label pixels.
  void ExpectButton(const Picture& p, std::string_view name, bool pressable = true) {
    SCOPED_TRACE(std::string(name));
    const WidgetBox* b = Box(name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, WidgetKind::Button);
    EXPECT_EQ(b->pressable, pressable);
    const Color fill = pressable ? palette::kButton : palette::kButtonOff;
    const Count colour = CountIn(p, b->rect, [&](SDL_Color c) { return Near(c, fill); });
    EXPECT_GT(colour.matching, colour.pixels / 2) << "of " << colour.pixels << " pixels";
    EXPECT_GT(CountIn(p, b->rect, White).matching, 20) << "no label";
  }

  // Nothing off the screen, no two pressable buttons on one spot.
  void ExpectTidy() {
    const auto& boxes = frame_->Widgets();
    for (const WidgetBox& b : boxes) {
      SCOPED_TRACE(b.object ? b.object->Name() : std::string("?"));
      EXPECT_GE(b.rect.x, -0.5f);
      EXPECT_GE(b.rect.y, -0.5f);
      EXPECT_LE(b.rect.x + b.rect.width, static_cast<float>(width_) + 0.5f);
      EXPECT_LE(b.rect.y + b.rect.height, static_cast<float>(height_) + 0.5f);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t k = i + 1; k < boxes.size(); ++k) {
        const WidgetBox& a = boxes[i];
        const WidgetBox& b = boxes[k];
        if (a.kind != WidgetKind::Button || b.kind != WidgetKind::Button || !a.pressable || !b.pressable) continue;
        EXPECT_FALSE(Overlap(a.rect, b.rect)) << a.object->Name() << " and " << b.object->Name();
      }
  }

  // A dialog's own controls and texts: every one on the screen, none on top of another (a
  // button's face and badges sit on it by design).
  void ExpectDialogApart(std::string_view root) {
    SCOPED_TRACE(std::string(root));
    const GameObject* dialog = session_->engine().FindObject(std::string(root));
    ASSERT_NE(dialog, nullptr);
    auto under = [dialog](const GameObject* o) {
      for (; o; o = o->Parent())
        if (o == dialog) return true;
      return false;
    };
    std::vector<const WidgetBox*> parts;
    for (const WidgetBox& b : frame_->Widgets()) {
      const GameObject* o = b.object.Get();
      if (!o || !under(o)) continue;
      EXPECT_GE(b.rect.x, -0.5f) << o->Name();
      EXPECT_GE(b.rect.y, -0.5f) << o->Name();
      EXPECT_LE(b.rect.x + b.rect.width, static_cast<float>(width_) + 0.5f) << o->Name();
      EXPECT_LE(b.rect.y + b.rect.height, static_cast<float>(height_) + 0.5f) << o->Name();
      if (b.kind == WidgetKind::Button || (b.kind == WidgetKind::Text && b.laidOut)) parts.push_back(&b);
    }
    EXPECT_GE(parts.size(), 3u);
    for (std::size_t i = 0; i < parts.size(); ++i)
      for (std::size_t k = i + 1; k < parts.size(); ++k)
        EXPECT_FALSE(Overlap(parts[i]->rect, parts[k]->rect))
            << parts[i]->object->Name() << " and " << parts[k]->object->Name();
  }

  // The rate dialog's five stars: pressable squares in the button colour, in a row.
  void ExpectStars(const Picture& p) {
    float right = -1;
    for (const char* name : {"0", "1", "2", "3", "4"}) {
      SCOPED_TRACE(name);
      const WidgetBox* star = Box(name);
      ASSERT_NE(star, nullptr);
      EXPECT_TRUE(star->pressable);
      const Count colour = CountIn(p, star->rect, [](SDL_Color c) { return Near(c, palette::kButton); });
      EXPECT_GT(colour.matching, colour.pixels / 2);
      EXPECT_GT(star->rect.x, right);
      right = star->rect.x + star->rect.width;
    }
  }

  void Click(float x, float y) {
    InputRouter input(*session_, *frame_);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<Sint32>(x);
    e.button.y = static_cast<Sint32>(y);
    input.OnEvent(e);
    e.type = SDL_MOUSEBUTTONUP;
    input.OnEvent(e);
  }
  void ClickOn(const Rect& r) { Click(r.x + r.width / 2, r.y + r.height / 2); }

  // One router for a test's keys, so a held key stays held across frames.
  InputRouter& Input() {
    if (!input_) input_ = std::make_unique<InputRouter>(*session_, *frame_);
    return *input_;
  }
  void KeyEvent(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    Input().OnEvent(e);
  }
  void Tap(SDL_Keycode key) {
    KeyEvent(key, true);
    KeyEvent(key, false);
  }
  // Frames as the window runs them: the held keys act, then the game steps.
  void RunWithKeys(int frames) {
    for (int i = 0; i < frames; ++i) {
      Input().BeforeFrame(session_->engine().settings().frameStep);
      (void)session_->RunFrames(1);
    }
  }
  [[nodiscard]] int RecordsOf(std::string_view what) const {
    int n = 0;
    for (const AdsSdkRecord& r : AdsSdkSandbox::Of(session_->engine())->Records())
      if (r.what == what) ++n;
    return n;
  }

  int width_ = kWidth, height_ = kHeight;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<FrameRenderer> frame_;
  std::unique_ptr<ScenarioRunner> runner_;
  std::unique_ptr<InputRouter> input_;
};

TEST_F(WindowRenderTest, MainMenuShowsItsButtonsAndCoins) {
  ToMenu();
  const Picture p = Draw();
  ASSERT_EQ(p.width, kWidth);
  for (const char* name : {"PlayBtn", "SettingBtn", "ExitBtn", "RateUsBtn", "WatchVideoForCoinsBtn"})
    ExpectButton(p, name);
  const WidgetBox* coins = Box("mainCoinTxt");
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->label, "1000");
  EXPECT_GT(CountIn(p, coins->rect, White).matching, 10);
  ExpectTidy();
}

// Where the platform offers a GPU renderer (EGL on the offscreen driver counts), the window
// draws with it: every widget lands where the software renderer puts it.
TEST_F(WindowRenderTest, TheAcceleratedRendererLaysOutWhatTheSoftwareOneDoes) {
#if defined(__SANITIZE_ADDRESS__)
  // The GL driver unloads itself before LeakSanitizer looks, so its own caches read as our leaks.
  GTEST_SKIP() << "the GL driver's allocations are not ours to check; the plain build runs this";
#endif
  ToMenu();
  (void)Draw();
  const std::vector<WidgetBox> software = frame_->Widgets();
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
  struct Gpu {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ~Gpu() {
      if (renderer) SDL_DestroyRenderer(renderer);
      if (window) SDL_DestroyWindow(window);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
  } gpu;
  gpu.window = SDL_CreateWindow("test", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
  ASSERT_NE(gpu.window, nullptr) << SDL_GetError();
  gpu.renderer = SDL_CreateRenderer(gpu.window, -1, SDL_RENDERER_ACCELERATED);
  if (!gpu.renderer) GTEST_SKIP() << "no accelerated renderer here: " << SDL_GetError();
  FrameRenderer frame(gpu.renderer, nullptr);  // after the renderer, so it goes first
  frame.Draw(session_->engine(), {});
  const Picture p = ReadPicture(gpu.renderer);
  const std::vector<WidgetBox>& accelerated = frame.Widgets();
  ASSERT_EQ(accelerated.size(), software.size());
  for (std::size_t i = 0; i < software.size(); ++i) {
    SCOPED_TRACE(software[i].object ? software[i].object->Name() : std::string("?"));
    EXPECT_EQ(accelerated[i].object.Get(), software[i].object.Get());
    EXPECT_EQ(accelerated[i].rect, software[i].rect);
    EXPECT_EQ(accelerated[i].label, software[i].label);
  }
  ASSERT_EQ(p.width, kWidth);
  for (const char* name : {"PlayBtn", "SettingBtn", "ExitBtn"}) ExpectButton(p, name);
}

TEST_F(WindowRenderTest, EveryMenuScreenFitsPhonesInBothOrientations) {
  ToMenu();
  struct Screen {
    int width, height;
  };
  const Screen screens[] = {{1280, 720}, {2400, 1080}, {720, 1280}, {1080, 2400}};
  const char* steps[] = {"", "press gotoVahicleSelection\nwait 4\nad close\nwait 1\n", "press gotoLevelSelection 1\n",
                         "press exitBtnAction\npress exitBtnAction\npress settingBtn\n"};
  for (const char* step : steps) {
    Play(step);
    for (const Screen& size : screens) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " after " << step);
      Resize(size.width, size.height);
      (void)Draw();
      ExpectTidy();
      // Buttons stay big enough to read and to hit with a thumb.
      for (const WidgetBox& b : frame_->Widgets()) {
        if (b.kind != WidgetKind::Button) continue;
        EXPECT_GE(std::min(b.rect.width, b.rect.height), 30.0f) << b.label;
      }
    }
  }
}

// The garage names the hero on a caption across the card's foot, under the figure, read from
// the middle, at both orientations.
TEST_F(WindowRenderTest, GarageNamesTheHeroUnderItsPicture) {
  ToMenu();
  Play("press GarageBtn\nwait 1\n");
  for (const bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait" : "landscape");
    Resize(portrait ? 720 : 1280, portrait ? 1280 : 720);
    const Picture p = Draw();
    const WidgetBox* name = nullptr;
    const WidgetBox* card = Box("vahicles[0]");
    for (const WidgetBox& b : frame_->Widgets())
      if (b.object.Get() && b.object->Name() == "Name" && b.object->Parent() &&
          b.object->Parent()->Name() == "vahicles[0]")
        name = &b;
    ASSERT_NE(card, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->label, "Rookie");
    EXPECT_EQ(name->align, 0.5f);
    EXPECT_GE(name->rect.y, card->rect.y + card->rect.height * 0.75f);
    EXPECT_LE(name->rect.y + name->rect.height, card->rect.y + card->rect.height + 0.5f);
    EXPECT_GT(CountIn(p, name->rect, White).matching, 20);
  }
}

TEST_F(WindowRenderTest, MouseOnAButtonPressesItAsAScenarioWould) {
  ToMenu();
  (void)Draw();
  const WidgetBox* play = Box("PlayBtn");
  ASSERT_NE(play, nullptr);
  ClickOn(play->rect);
  Play("wait 0.1\nexpect shown EpisodeSelectionPanel\nexpect hidden mainPnl\n");
}

TEST_F(WindowRenderTest, DraggingASliderSetsItsValueAsASlideWould) {
  ToMenu();
  Play("press settingBtn\nexpect shown settingPnl\n");
  (void)Draw();
  const WidgetBox* volume = Box("volumeSlider");
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->kind, WidgetKind::Slider);
  InputRouter input(*session_, *frame_);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = static_cast<Sint32>(volume->rect.x + volume->rect.width * 0.2f);
  e.button.y = static_cast<Sint32>(volume->rect.y + volume->rect.height / 2);
  input.OnEvent(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<Sint32>(volume->rect.x + volume->rect.width * 0.7f);
  e.motion.y = static_cast<Sint32>(volume->rect.y + volume->rect.height / 2);
  input.OnEvent(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  input.OnEvent(e);
  const float value = session_->engine().FindObject("volumeSlider")->GetComponent<Slider>()->Value();
  EXPECT_NEAR(value, 0.7f, 0.01f);
  EXPECT_FLOAT_EQ(session_->engine().store().GetFloat("GameVolume"), value);  // the slider's own handler ran
}

TEST_F(WindowRenderTest, LevelGridShowsOpenAndLockedLevels) {
  ToMenu();
  Play(
      "press gotoVahicleSelection\nwait 4\nad close\nwait 1\npress gotoLevelSelection 1\nexpect shown "
      "LevelSelectPnl\n");
  const Picture p = Draw();
  ExpectButton(p, "levels[0]");
  ExpectButton(p, "levels[9]", false);
  EXPECT_EQ(Box("levels[0]")->label, "1");
  ExpectTidy();
}

TEST_F(WindowRenderTest, HudInALevelShowsTheWorldWithEnemiesAndTheControls) {
  ToLevel();
  const Picture p = Draw();
  ASSERT_TRUE(frame_->World().Stats().boxes > 0);
  // The level under the HUD: sky at the top, enemies in red somewhere in the view.
  EXPECT_GT(CountIn(p, Rect{0, 0, kWidth, kHeight}, Enemy).matching, 30);
  for (const char* name : {"PauseBtn", "FireBtn", "RocketBtn"}) ExpectButton(p, name);
  EXPECT_EQ(Box("ResumeBtn"), nullptr);  // the pause panel is hidden
  ExpectTidy();
}

// Past the first marker the road bends right: the guide's arrow leans to where the next
// marker shows in the picture, and says how far it is.
TEST_F(WindowRenderTest, GuideArrowPointsToTheSideWhereTheNextMarkerShows) {
  ToLevel();
  Play("move forward\nwait 4.5\nmove stop\nexpect shown Marker02\nexpect hidden Marker01\n");
  const Picture p = Draw();
  const GameObject* marker = session_->engine().FindObject("Marker02");
  ASSERT_NE(marker, nullptr);
  float mx = 0, my = 0;
  ASSERT_TRUE(frame_->World().Project(marker->transform().Position(), mx, my));
  ASSERT_GT(mx, kWidth / 2.0f + 40) << "the marker shows right of the middle";
  const auto arrow = [](SDL_Color c) { return c.r > 230 && c.g > 200 && c.b < 100; };
  const float cx = kWidth / 2.0f, cy = 52, r = 30;
  // The tip: the arrow's pixel farthest from the middle of its dial.
  float tipX = cx, tipY = cy, farthest = -1;
  for (int y = static_cast<int>(cy - r); y < static_cast<int>(cy + r); ++y)
    for (int x = static_cast<int>(cx - r); x < static_cast<int>(cx + r); ++x) {
      const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
      if (arrow(p.At(x, y)) && d > farthest) farthest = d, tipX = static_cast<float>(x), tipY = static_cast<float>(y);
    }
  EXPECT_GT(farthest, r * 0.6f) << "an arrow is drawn";
  EXPECT_GT(tipX, cx + 5) << "it leans right, towards the marker";
  EXPECT_LT(tipY, cy) << "and forward";
}

TEST_F(WindowRenderTest, PausePanelShowsItsButtons) {
  ToLevel();
  Play("press OnPausePressed\nexpect shown PauseDialog\n");
  const Picture p = Draw();
  for (const char* name : {"ResumeBtn", "PauseRestartBtn", "PauseHomeBtn"}) ExpectButton(p, name);
  ExpectTidy();
  // The pause brings up the native banner: every button stays clear of every banner shown.
  const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(session_->engine());
  ASSERT_NE(sandbox, nullptr);
  ASSERT_FALSE(sandbox->ShownBanners().empty());
  for (const ShownBannerInfo& banner : sandbox->ShownBanners())
    for (const WidgetBox& b : frame_->Widgets()) {
      if (b.kind != WidgetKind::Button || !b.pressable) continue;
      EXPECT_FALSE(Overlap(b.rect, BannerRectFor(banner, kWidth, kHeight)))
          << b.object->Name() << " under " << banner.unitId;
    }
  ClickOn(Box("ResumeBtn")->rect);
  Play("expect hidden PauseDialog\nexpect timescale 1\n");
}

TEST_F(WindowRenderTest, FailPanelShowsOverTheDamageFlash) {
  ToLevel();
  // Walking into the enemies and never shooting back: the flash is at its strongest.
  Play("move forward\nwait 40\nexpect shown LevelFail\nexpect shown damageImage\n");
  const Picture p = Draw();
  for (const char* name : {"FailRestartBtn", "FailHomeBtn"}) ExpectButton(p, name);
  ExpectTidy();
}

TEST_F(WindowRenderTest, LevelCompletePanelShowsTheCoinsWon) {
  ToLevel();
  Play("press ShowLevelCompleteDialog\nwait 0.2\nexpect shown LevelComplete\n");
  const Picture p = Draw();
  const WidgetBox* coins = Box("LevelWinReward");
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->kind, WidgetKind::Text);
  EXPECT_EQ(coins->label, "+1000 coins");  // the figure says what it counts
  EXPECT_GT(CountIn(p, coins->rect, White).matching, 30) << "no digits drawn";
  // On the panel, above its buttons.
  const WidgetBox* panel = Box("LevelComplete");
  ASSERT_NE(panel, nullptr);
  EXPECT_GE(coins->rect.x, panel->rect.x);
  EXPECT_LE(coins->rect.x + coins->rect.width, panel->rect.x + panel->rect.width);
  EXPECT_GE(coins->rect.y, panel->rect.y);
  for (const char* name : {"NextBtn", "TwoXRewardButton", "CompleteHomeBtn"}) {
    ExpectButton(p, name);
    EXPECT_FALSE(Overlap(coins->rect, Box(name)->rect)) << name;
  }
}

TEST_F(WindowRenderTest, DamageFlashAtItsStrongestLeavesTheMiddleOfTheFightInView) {
  ToLevel();
  // The game's own overlay after many hits: fully opaque red.
  GameObject* flash = session_->engine().FindObject("damageImage", true);
  ASSERT_NE(flash, nullptr);
  flash->SetActive(true);
  flash->GetComponent<Image>()->color.a = 1;
  const Picture p = Draw();
  const WidgetBox* box = Box("damageImage");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->flash);
  auto reddened = [](SDL_Color c) { return c.r > c.g + 90 && c.r > c.b + 90; };
  const Count middle = CountIn(p, Rect{kWidth * 0.3f, kHeight * 0.3f, kWidth * 0.4f, kHeight * 0.4f}, reddened);
  const Count corner = CountIn(p, Rect{0, 0, 24, 24}, reddened);
  EXPECT_LT(middle.matching, middle.pixels / 10) << "the flash hides the fight";
  EXPECT_GT(corner.matching, corner.pixels * 3 / 4) << "no flash at the edges";
  // The controls still read over it.
  for (const char* name : {"PauseBtn", "FireBtn", "RocketBtn"}) ExpectButton(p, name);
}

TEST_F(WindowRenderTest, PromotionDialogShowsItsControlsApartOverAVeil) {
  ToMenu();
  Play(
      "press WatchVideoForCoins\nad fail load\npress ShowRewardedAdWithOrWithoutConfirmatation false\nwait 3.5\n"
      "expect shown ZorvCrossPromotions\n");
  Picture p = Draw();
  ExpectButton(p, "btn_Get");
  // Counting down, the close controls cannot be pressed; the menu close reads the timer.
  ExpectButton(p, "btn_Cross", false);
  ExpectButton(p, "btn_cross_Menu", false);
  EXPECT_EQ(Box("btn_cross_Menu")->label, "REWARD IN 5s");
  for (const char* name : {"txt_Title", "txt_Discription"}) {
    SCOPED_TRACE(name);
    const WidgetBox* text = Box(name);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->label.empty());
    EXPECT_GT(CountIn(p, text->rect, White).matching, 20);
    // Wrapped or made to fit, never cut off at the box's edge.
    const Rect edge{text->rect.x + text->rect.width - 4, text->rect.y, 4, text->rect.height};
    EXPECT_EQ(CountIn(p, edge, White).matching, 0) << "cut at the edge";
  }
  ExpectDialogApart("ZorvCrossPromotions");
  // The menu under the veil takes no press.
  const WidgetBox* menuPlay = Box("PlayBtn");
  ASSERT_NE(menuPlay, nullptr);
  ClickOn(menuPlay->rect);
  Play("wait 6.2\nexpect hidden EpisodeSelectionPanel\nexpect shown closeText\n");
  p = Draw();
  ExpectButton(p, "btn_cross_Menu");
  EXPECT_EQ(Box("btn_cross_Menu")->label, "CLOSE");
  ExpectDialogApart("ZorvCrossPromotions");
  ClickOn(Box("btn_cross_Menu")->rect);
  Play("wait 0.2\nexpect int Coins 1500\n");
}

// The gift beside the timer and the close button's mark are drawn pictures (a red box tied in
// gold, a white cross on a dark disc), not squares in one colour.
TEST_F(WindowRenderTest, PromotionsGiftAndCloseMarkAreDrawnPictures) {
  ToMenu();
  Play(
      "press WatchVideoForCoins\nad fail load\npress ShowRewardedAdWithOrWithoutConfirmatation false\nwait 3.5\n"
      "expect shown ZorvCrossPromotions\n");
  const Picture p = Draw();
  struct Case {
    const char* name;
    bool (*ink)(SDL_Color);
    bool (*paper)(SDL_Color);
  } cases[] = {
      {"giftIcon", [](SDL_Color c) { return c.r > 200 && c.g < 110 && c.b < 120; },
       [](SDL_Color c) { return c.r > 230 && c.g > 180 && c.b < 110; }},
      {"crossImage", White, [](SDL_Color c) { return c.r < 70 && c.g < 70 && c.b < 80; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WidgetBox* picture = Box(c.name);
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(CountIn(p, picture->rect, c.ink).matching, 10);
    EXPECT_GT(CountIn(p, picture->rect, c.paper).matching, 10);
  }
  // The cross sits on its button's face, not in a corner of it.
  const WidgetBox* cross = Box("crossImage");
  const WidgetBox* button = Box("btn_Cross");
  ASSERT_NE(button, nullptr);
  EXPECT_NEAR(cross->rect.x + cross->rect.width / 2, button->rect.x + button->rect.width / 2, 1);
  EXPECT_NEAR(cross->rect.y + cross->rect.height / 2, button->rect.y + button->rect.height / 2, 1);
}

// On a tall screen the settings keep the native banner's band while it loads; a banner view
// whose load failed (kept for a later try, nothing on screen) takes no room: here one at the top,
// which would push the settings down under an empty band.
TEST_F(WindowRenderTest, PortraitKeepsRoomOnlyForBannersShownOrLoading) {
  Resize(720, 1280);
  ToMenu();
  AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(session_->engine());
  AdsNetworkConfig config = sandbox->Config();
  config.units["zorv-unfilled"].fill = 0;
  sandbox->SetConfig(config);
  std::unique_ptr<BannerView> unfilled =
      sandbox->CreateBannerView("zorv-unfilled", AdSize::MediumRectangle(), AdPosition::Top);
  unfilled->Load(AdRequest{});
  Play("press settingBtn\n");
  (void)Draw();
  ASSERT_NE(Box("settingPnl"), nullptr);
  ASSERT_NE(Box("BackBtn"), nullptr);
  EXPECT_GT(Box("settingPnl")->rect.y, 400) << "room above for the loading banner";
  EXPECT_LT(Box("BackBtn")->rect.y + Box("BackBtn")->rect.height, 1280 - 500) << "and below for the native one";
  Play("wait 3\n");
  ASSERT_FALSE(unfilled->IsLoaded());
  (void)Draw();
  EXPECT_LT(Box("settingPnl")->rect.y, 100) << "no room for the unfilled one";
  EXPECT_LT(Box("BackBtn")->rect.y + Box("BackBtn")->rect.height, 1280 - 500) << "the native one shows";
}

// Back from the settings the native banner is hidden, but the game still paints its frame on
// the overlay: the menu takes the screen down to the standard banner, the frame under it.
TEST_F(WindowRenderTest, PortraitKeepsNoRoomForTheFrameOfAHiddenBanner) {
  Resize(720, 1280);
  ToMenu();
  Play("press settingBtn\nwait 2\npress exitBtnAction\n");
  const Picture p = Draw();
  bool frame = false;
  for (const OverlayDraw& d : session_->engine().overlay().Draws())
    frame = frame || (d.kind == OverlayDrawKind::Texture && !d.alphaBlend && d.rect.height > 300 &&
                      d.rect.y + d.rect.height >= 1279);
  ASSERT_TRUE(frame) << "the native banner's frame is still painted";
  const WidgetBox* menu = Box("mainPnl");
  ASSERT_NE(menu, nullptr);
  EXPECT_GT(menu->rect.y + menu->rect.height, 1280 - 200) << "down to the standard banner";
  // The menu's backing is drawn over the frame: the frame's "AD" mark does not show through.
  const Count mark =
      CountIn(p, Rect{540, 795, 40, 30}, [](SDL_Color c) { return c.r > 200 && c.g > 150 && c.b < 100; });
  EXPECT_EQ(mark.matching, 0);
}

// A panel up over the menu stands on a veil: a click beside it presses nothing behind.
TEST_F(WindowRenderTest, AClickBesideTheRewardQuestionPressesNothingBehindIt) {
  Resize(720, 1280);
  ToMenu();
  Play("press WatchVideoForCoins\nexpect shown RewardConfirmationPanel\n");
  (void)Draw();
  const WidgetBox* panel = Box("RewardConfirmationPanel");
  ASSERT_NE(panel, nullptr);
  const WidgetBox* beside = nullptr;
  for (const char* name : {"ExitBtn", "RateUsBtn", "SettingBtn", "MoreAppsBtn"})
    if (const WidgetBox* b = Box(name); b && !beside && !Overlap(b->rect, panel->rect)) beside = b;
  ASSERT_NE(beside, nullptr) << "a menu button beside the panel";
  SCOPED_TRACE(beside->object->Name());
  ClickOn(beside->rect);
  Play("wait 0.5\nexpect shown RewardConfirmationPanel\nexpect shown mainPnl\n");
  EXPECT_EQ(TopModalPanel(session_->engine())->Name(), "RewardConfirmationPanel") << "nothing opened over it";
}

TEST_F(WindowRenderTest, RateDialogShowsItsStarsAndButtonsApart) {
  ToLevel();
  Play("press ShowLevelCompleteDialog\nwait 1.2\nexpect shown NativeAndroidRateDialogMenu\n");
  Picture p = Draw();
  ExpectStars(p);
  ExpectButton(p, "rateButton", false);  // a rating first
  ExpectButton(p, "exitButton");
  EXPECT_EQ(Box("rateButton")->label, "RATE");
  EXPECT_FALSE(Box("Title")->label.empty());
  ExpectDialogApart("NativeAndroidRateDialogMenu");
  // Four stars by mouse: the thanks line shows, still apart from the rest.
  ClickOn(Box("3")->rect);
  Play("frames 1\nexpect shown finalPanel\n");
  p = Draw();
  ExpectButton(p, "rateButton");
  const WidgetBox* thanks = Box("ReviewText");
  ASSERT_NE(thanks, nullptr);
  EXPECT_GT(CountIn(p, thanks->rect, White).matching, 30);
  ExpectDialogApart("NativeAndroidRateDialogMenu");
}

TEST_F(WindowRenderTest, RateDialogFitsAPortraitPhone) {
  Resize(720, 1280);
  ToLevel();
  Play("press ShowLevelCompleteDialog\nwait 1.2\nexpect shown PotraitNativeAndroidRateDialogMenu\n");
  const Picture p = Draw();
  ExpectStars(p);
  ExpectButton(p, "exitButton");
  ExpectDialogApart("PotraitNativeAndroidRateDialogMenu");
}

// Draws what the banner background does: an opaque texture and a label on the overlay.
class OverlayPainter final : public Component {
 public:
  OverlayTexture texture;

 private:
  void OnOverlay() override {
    Overlay& overlay = engine().overlay();
    if (!texture) {
      texture = overlay.CreateTexture(8, 4);
      texture.Fill(Color{0.1f, 0.8f, 0.3f, 1});
      texture.Upload();
    }
    overlay.DrawTexture(Rect{100, 600, 400, 60}, texture, false);
    overlay.DrawLabel(Rect{110, 610, 300, 40}, "Banner", LabelStyle{24, false, Color::White()});
  }
};

TEST_F(WindowRenderTest, OverlayTexturesShowTheirUploadedPixelsAndLabelsTheirText) {
  ToMenu();
  session_->engine().CreateObject("Painter").AddComponent<OverlayPainter>();
  Play("frames 2\n");
  const Picture p = Draw();
  const Rect band{100, 600, 400, 60};  // the overlay's screen is the picture's
  auto green = [](SDL_Color c) { return c.g > 180 && c.r < 60; };
  EXPECT_GT(CountIn(p, band, green).matching, 400 * 60 / 2);
  EXPECT_GT(CountIn(p, Rect{110, 610, 300, 40}, White).matching, 20);
}

TEST_F(WindowRenderTest, FullScreenAdIsACardOverEverythingAndItsCloseControlEarnsNothing) {
  ToMenu();
  // The player at the window decides when the ad ends.
  AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(session_->engine());
  ASSERT_NE(sandbox, nullptr);
  sandbox->SetPlayerPolicy(AdPlayerPolicy{AdPlayerAction::Stay, 0});
  Play(
      "press WatchVideoForCoins\nexpect shown RewardConfirmationPanel\n"
      "press ShowRewardedAdWithOrWithoutConfirmatation false\nwait 4\nexpect ad REWARDED_INTERSTITIAL shown\n");
  const Picture p = Draw();
  ASSERT_TRUE(frame_->AdShown());
  const AdCardLayout card = AdCardFor(kWidth, kHeight);
  const SDL_Color centre = p.At(kWidth / 2, static_cast<int>(card.card.y + card.card.height * 0.75f));
  EXPECT_TRUE(Near(centre, Color{250 / 255.0f, 246 / 255.0f, 235 / 255.0f, 1}))
      << int(centre.r) << "," << int(centre.g);
  // No menu button shows through the card.
  EXPECT_EQ(CountIn(p, card.card, [](SDL_Color c) { return Near(c, palette::kButton); }).matching, 0);
  // The close control: dark, with a white cross.
  EXPECT_GT(CountIn(p, card.close, White).matching, 20);
  EXPECT_GT(CountIn(p, card.close, [](SDL_Color c) { return c.r < 90 && c.g < 90 && c.b < 100; }).matching, 100);

  // A press on the menu under the card reaches nothing; the close control closes the ad early.
  Click(20, static_cast<float>(kHeight) - 5);
  ClickOn(card.close);
  Play("wait 1\nexpect ad REWARDED_INTERSTITIAL none\nexpect int Coins 1000\n");
}

TEST_F(WindowRenderTest, AdWatchedToItsEndOffersTheRewardAndEarnsIt) {
  ToMenu();
  AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(session_->engine());
  ASSERT_NE(sandbox, nullptr);
  sandbox->SetPlayerPolicy(AdPlayerPolicy{AdPlayerAction::Stay, 0});
  Play(
      "press WatchVideoForCoins\npress ShowRewardedAdWithOrWithoutConfirmatation false\nwait 4\n"
      "expect ad REWARDED_INTERSTITIAL shown\n");
  const AdCardLayout card = AdCardFor(kWidth, kHeight);
  // Before its end the card offers only the close control: a press where the reward will be does nothing.
  (void)Draw();
  ClickOn(card.finished);
  Play("wait 0.5\nexpect ad REWARDED_INTERSTITIAL shown\n");
  Play("wait 6\n");
  const Picture p = Draw();
  EXPECT_GT(CountIn(p, card.finished, [](SDL_Color c) { return c.g > 150 && c.r < 80; }).matching,
            static_cast<int>(card.finished.width * card.finished.height / 2));
  ClickOn(card.finished);
  Play("wait 1\nexpect ad REWARDED_INTERSTITIAL none\nexpect int Coins 1500\n");
}

// A touch on a banner is the banner's: it opens the banner, and the garage's Select button
// drawn beneath (or anything else there) is not pressed.
TEST_F(WindowRenderTest, ClickOnABannerOpensItAndPressesNothingUnderIt) {
  ToMenu();
  Play("press GarageBtn\nwait 2\nexpect shown VahicleSelectPnl\n");
  (void)Draw();
  const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(session_->engine());
  ASSERT_NE(sandbox, nullptr);
  const std::vector<ShownBannerInfo> banners = sandbox->ShownBanners();
  ASSERT_FALSE(banners.empty());
  const int openedBefore = RecordsOf("opening");
  for (const ShownBannerInfo& banner : banners) {
    SCOPED_TRACE(banner.unitId);
    const Rect r = BannerRectFor(banner, width_, height_);
    // Where a button lies under the banner, there; else the banner's middle.
    float x = r.x + r.width / 2, y = r.y + r.height / 2;
    for (const WidgetBox& b : frame_->Widgets())
      if (b.pressable && Overlap(b.rect, r)) {
        x = std::max(b.rect.x, r.x) + 2;
        y = std::max(b.rect.y, r.y) + 2;
      }
    Click(x, y);
  }
  Play("frames 2\nexpect shown VahicleSelectPnl\nexpect hidden EpisodeSelectionPanel\n");
  EXPECT_EQ(RecordsOf("opening") - openedBefore, static_cast<int>(banners.size()));
}

// While a full-screen ad is up the game gets no keys: no walking, no pause under it.
TEST_F(WindowRenderTest, KeysReachNothingWhileAFullScreenAdIsUp) {
  ToLevel();
  AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(session_->engine());
  ASSERT_NE(sandbox, nullptr);
  sandbox->SetPlayerPolicy(AdPlayerPolicy{AdPlayerAction::Stay, 0});
  // The free-play timer's occasion, in the middle of the fight.
  ASSERT_TRUE(AdController::instance);
  AdController::instance->ShowAd(AdController::AdType::INTERSTITIAL);
  Play("wait 3\n");
  ASSERT_TRUE(sandbox->ShowsAd());
  (void)Draw();
  GameObject* player = session_->engine().FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  const Vec3 before = player->transform().Position();
  KeyEvent(SDLK_w, true);
  RunWithKeys(30);
  KeyEvent(SDLK_w, false);
  EXPECT_LT(Distance(player->transform().Position(), before), 0.05f) << "walked under the ad";
  Tap(SDLK_ESCAPE);
  Play("frames 2\nexpect hidden PauseDialog\nexpect timescale 1\n");
  EXPECT_TRUE(sandbox->ShowsAd());
}

// Esc and P pause when playing and resume when paused; a second press never pauses again.
TEST_F(WindowRenderTest, EscAndPToggleThePause) {
  ToLevel();
  (void)Draw();
  for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_p}) {
    SCOPED_TRACE(SDL_GetKeyName(key));
    Tap(key);
    Play("frames 1\nexpect shown PauseDialog\n");
    EXPECT_LT(session_->engine().clock().TimeScale(), 0.5);
    Tap(key);
    Play("frames 1\nexpect hidden PauseDialog\nexpect timescale 1\n");
  }
}

// Choosing a star fills it and every one before it; the rest stay outlines.
TEST_F(WindowRenderTest, RateStarsFillUpToTheChosenOne) {
  ToLevel();
  Play("press ShowLevelCompleteDialog\nwait 1.2\nexpect shown NativeAndroidRateDialogMenu\n");
  auto gold = [](SDL_Color c) { return c.r > 220 && c.g > 170 && c.b < 90; };
  for (const char* chosen : {"3", "1"}) {
    SCOPED_TRACE(chosen);
    (void)Draw();
    ClickOn(Box(chosen)->rect);
    Play("frames 1\n");
    const Picture p = Draw();
    for (const char* name : {"0", "1", "2", "3", "4"}) {
      SCOPED_TRACE(name);
      const WidgetBox* star = Box(name);
      ASSERT_NE(star, nullptr);
      const Count filled = CountIn(p, star->rect, gold);
      if (std::string_view(name) <= std::string_view(chosen)) {
        EXPECT_GT(filled.matching, filled.pixels / 8) << "not filled";
      } else {
        EXPECT_LT(filled.matching, filled.pixels / 50) << "filled past the chosen star";
      }
    }
  }
}

// Without the font file the window draws in ImGui's own font and says so once.
TEST_F(WindowRenderTest, AMissingFontFileFallsBackToTheBuiltInFontWithALogLine) {
  ToMenu();
  testing_support::LogCapture capture(session_->engine().log());
  auto& lines = capture.lines;
  frame_ = std::make_unique<FrameRenderer>(renderer_, nullptr, "/nonexistent/DejaVuSans.ttf");
  const Picture p = Draw();
  (void)Draw();
  ExpectButton(p, "PlayBtn");
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "Window: the font /nonexistent/DejaVuSans.ttf cannot be read; the built-in font draws the text"),
            1);
}

// Every screen a player meets, drawn at four phone sizes of one orientation.
class EveryScreenTest : public WindowRenderTest {
 protected:
  struct Size {
    int width, height;
  };
  static constexpr Size kLandscapes[] = {{1280, 720}, {1920, 1080}, {2400, 1080}, {2960, 1440}};

  // Labels that are rightly their object's name: the word on the button is the word in it.
  static bool NamedSo(std::string_view label) {
    for (std::string_view ok :
         {"Play", "Back", "Rate us", "Characters", "Select", "Next", "Previous", "Pause", "Resume", "Fire", "Rocket"})
      if (label == ok) return true;
    return false;
  }
  // "PauseRestartBtn", "Pause Restart" and "pause_restart" are one name to a player.
  static std::string Plain(std::string_view text) {
    std::string out;
    for (char c : text)
      if (std::isalnum(static_cast<unsigned char>(c)))
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::string_view suffix : {"button", "btn"})
      if (out.size() > suffix.size() && out.ends_with(suffix)) {
        out.resize(out.size() - suffix.size());
        break;
      }
    return out;
  }

  void CheckAt(const std::string& screen, const Size& size) {
    SCOPED_TRACE(testing::Message() << screen << " at " << size.width << "x" << size.height);
    Resize(size.width, size.height);
    (void)Draw();
    const auto& boxes = frame_->Widgets();
    const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(session_->engine());
    for (const ShownBannerInfo& banner : sandbox->ShownBanners()) {
      const Rect r = BannerRectFor(banner, size.width, size.height);
      for (const WidgetBox& b : boxes)
        if (b.pressable) {
          EXPECT_FALSE(Overlap(b.rect, r)) << b.object->Name() << " under " << banner.unitId;
        }
    }
    for (const WidgetBox& b : boxes) {
      const GameObject* o = b.object.Get();
      if (!o || b.label.empty()) continue;
      if (!NamedSo(b.label)) {
        EXPECT_NE(Plain(b.label), Plain(o->Name())) << "\"" << b.label << "\" reads its name";
      }
      if (size.width == 720 && size.height == 1280) {
        EXPECT_GE(b.fontSize, 16.0f) << o->Name() << " \"" << b.label << "\"";
      }
    }
    // A panel over the play stands alone: no control drawn on it but its own, no minimap.
    if (const GameObject* modal = TopModalPanel(session_->engine()); modal && !CountdownStrip(*modal)) {
      const WidgetBox* panel = Box(modal->Name());
      ASSERT_NE(panel, nullptr) << modal->Name();
      for (const WidgetBox& b : boxes) {
        if (&b <= panel) continue;  // drawn under it
        const GameObject* o = b.object.Get();
        bool inside = false;
        for (const GameObject* p = o; p; p = p->Parent()) inside = inside || p == modal;
        if (!inside && b.pressable) {
          EXPECT_FALSE(Overlap(b.rect, panel->rect)) << o->Name() << " over " << modal->Name();
        }
      }
      EXPECT_FALSE(frame_->MinimapShown()) << "the minimap over " << modal->Name();
    }
  }

  void Check(const std::string& screen) {
    for (const Size& s : kLandscapes) CheckAt(screen, portrait_ ? Size{s.height, s.width} : s);
    Resize(portrait_ ? 720 : 1280, portrait_ ? 1280 : 720);
  }

  // A step of the walk; an ad the last one brought up is closed first, as a player would.
  void Step(std::string_view script) {
    if (AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(session_->engine()); sandbox && sandbox->ShowsAd()) {
      (void)sandbox->CloseShownAd();
      Play("frames 2\n");
    }
    Play(script);
  }

  void WalkEveryScreen() {
    Resize(portrait_ ? 720 : 1280, portrait_ ? 1280 : 720);
    ToMenu();
    Check("main menu");
    Step("press settingBtn\n");
    Check("settings");
    Step("press exitBtnAction\npress exitBtnAction\n");
    Check("quit question");
    Step("press exitBtnAction\npress WatchVideoForCoins\n");
    Check("rewarded question");
    Step("press ShowRewardedAdWithOrWithoutConfirmatation false\nwait 0.5\n");
    Check("rewarded countdown");
    Step(
        "wait 3.5\nad earn\nwait 1\npress WatchVideoForCoins\nad fail load\n"
        "press ShowRewardedAdWithOrWithoutConfirmatation false\nwait 3.5\nexpect shown ZorvCrossPromotions\n");
    Check("promotion");
    Step("wait 6.2\npress btn_cross_Menu\nwait 1\npress GarageBtn\nwait 1\n");
    Check("garage");
    Step("press CharSectionBackButton\npress gotoVahicleSelection\nwait 4\nad close\nwait 1\n");
    Check("modes");
    Step("press GoToGamePlayForFreeMode\nexpect shown Mode02Warning\n");
    Check("free play locked");
    Step("press Mode02WarningOkBtn\npress gotoLevelSelection 1\n");
    Check("level grid");
    Step("press selectLevelBtn 0\nwait 9.2\nexpect scene \"GamePlay 3-New\"\nmove forward\nwait 2\nmove stop\n");
    Check("a level");
    Step("press OnPausePressed\nwait 0.5\n");
    Check("pause");
    Step("press OnResumePressed\nwait 3\n");
    Step("press ShowLevelCompleteDialog\nwait 0.3\n");
    Check("level complete");
    Step("wait 1\n");
    Check("rate dialog");
    Step("press laterBtnClicked\nwait 1\n");
    Step("press OnNextPressed\nwait 10\n");
    Step("press ShowFailedDialog\nwait 2\n");
    Check("level failed");
  }

  bool portrait_ = false;
};

TEST_F(EveryScreenTest, LandscapePhonesShowEveryScreenReadableAndClearOfBanners) { WalkEveryScreen(); }

TEST_F(EveryScreenTest, PortraitPhonesShowEveryScreenReadableAndClearOfBanners) {
  portrait_ = true;
  WalkEveryScreen();
}

}  // namespace
}  // namespace zorv
