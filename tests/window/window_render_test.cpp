// The window's pictures, drawn offscreen by SDL's software renderer into a surface (no display,
// no video driver) and read back: each screen is checked for what must be on it, by the rects
// the layout gave and the colours the window draws in, not against stored images.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/game_session.h"
#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "app/window/frame_renderer.h"
#include "app/window/input_router.h"
#include "app/window/png_writer.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

bool Near(SDL_Color got, const Color& want, int tolerance = 6) {
  auto close = [tolerance](Uint8 a, float b) { return std::abs(static_cast<int>(a) - static_cast<int>(b * 255.0f + 0.5f)) <= tolerance; };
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
    Play("press gotoVahicleSelection\nwait 4\nad close\nwait 1\npress gotoLevelSelection 1\npress selectLevelBtn 0\n"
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

  int width_ = kWidth, height_ = kHeight;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<FrameRenderer> frame_;
  std::unique_ptr<ScenarioRunner> runner_;
};

TEST_F(WindowRenderTest, MainMenuShowsItsButtonsAndCoins) {
  ToMenu();
  const Picture p = Draw();
  ASSERT_EQ(p.width, kWidth);
  for (const char* name : {"PlayBtn", "SettingBtn", "ExitBtn", "RateUsBtn", "WatchVideoForCoinsBtn"}) ExpectButton(p, name);
  const WidgetBox* coins = Box("mainCoinTxt");
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->label, "1000");
  EXPECT_GT(CountIn(p, coins->rect, White).matching, 10);
  ExpectTidy();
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
  Play("press gotoVahicleSelection\nwait 4\nad close\nwait 1\npress gotoLevelSelection 1\nexpect shown LevelSelectPnl\n");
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

TEST_F(WindowRenderTest, PausePanelShowsItsButtons) {
  ToLevel();
  Play("press OnPausePressed\nexpect shown PauseDialog\n");
  const Picture p = Draw();
  for (const char* name : {"ResumeBtn", "PauseRestartBtn", "PauseHomeBtn"}) ExpectButton(p, name);
  ExpectTidy();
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
  Play("press WatchVideoForCoins\nexpect shown RewardConfirmationPanel\n"
       "press ShowRewardedAdWithOrWithoutConfirmatation false\nwait 4\nexpect ad REWARDED_INTERSTITIAL shown\n");
  const Picture p = Draw();
  ASSERT_TRUE(frame_->AdShown());
  const AdCardLayout card = AdCardFor(kWidth, kHeight);
  const SDL_Color centre = p.At(kWidth / 2, static_cast<int>(card.card.y + card.card.height * 0.75f));
  EXPECT_TRUE(Near(centre, Color{250 / 255.0f, 246 / 255.0f, 235 / 255.0f, 1})) << int(centre.r) << "," << int(centre.g);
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
  Play("press WatchVideoForCoins\npress ShowRewardedAdWithOrWithoutConfirmatation false\nwait 4\n"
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

}  // namespace
}  // namespace zorv
