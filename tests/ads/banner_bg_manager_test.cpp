// The panels behind the banners: what the overlay records and paints for a known screen, the
// placement table, the default sizes from the density, and the safe-area tracking.
#include "ads/banner_bg_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ad_policy/ad_types.h"
#include "ads/ad_controller.h"
#include "engine_fixture.h"
#include "platform/services/device_info.h"
#include "platform/world/overlay.h"

namespace zorv {
namespace {

// Only its settings are read here: no connectivity check, no ads network.
class StillAdController : public AdController {
  void OnStart() override {}
};

// A banner view as the SDK reports it: its size in pixels, 0 x 0 before it has loaded.
class SizedBannerView : public BannerView {
 public:
  SizedBannerView(float width, float height) : width_(width), height_(height) {}
  void OnLoaded(Callback) override {}
  void OnFailedToLoad(ErrorCallback) override {}
  void OnOpening(Callback) override {}
  void OnPaid(PaidCallback) override {}
  void Load(const AdRequest&) override {}
  void Show() override {}
  void Hide() override {}
  void Destroy() override {}
  [[nodiscard]] float GetWidthInPixels() const override { return width_; }
  [[nodiscard]] float GetHeightInPixels() const override { return height_; }
  [[nodiscard]] bool IsLoaded() const override { return width_ > 0; }
  [[nodiscard]] AdResponseInfo ResponseInfo() const override { return {}; }
  [[nodiscard]] const std::string& UnitId() const noexcept override { return unit_; }
  [[nodiscard]] AdSize Size() const noexcept override { return {}; }
  [[nodiscard]] AdPosition Position() const noexcept override { return AdPosition::Bottom; }

 private:
  float width_, height_;
  std::string unit_ = "banner-unit";
};

constexpr Color kFill{1, 0, 0, 1};
constexpr Color kBorder{0, 0, 1, 1};
constexpr Color kAdaptiveFill{0, 1, 0, 1};
constexpr Color kLabel{1, 1, 0, 1};

OverlayDraw TextureDraw(const Rect& rect, const OverlayTexture& texture) {
  OverlayDraw d;
  d.kind = OverlayDrawKind::Texture;
  d.rect = rect;
  d.color = Color::White();
  d.texture = texture.Id();
  d.alphaBlend = false;
  return d;
}

OverlayDraw LabelDraw(float x, float y) {
  OverlayDraw d;
  d.kind = OverlayDrawKind::Label;
  d.rect = Rect{x, y, 20, 20};
  d.color = kLabel;
  d.text = "AD";
  d.fontSize = 12;
  d.bold = true;
  return d;
}

class BannerBgManagerTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    device = &engine.services().Emplace<DeviceInfo>();
    SetScreen(1920, 1080, 320);
  }

  void SetScreen(int width, int height, float dpi, SafeArea safeArea = {},
                 ScreenOrientation orientation = ScreenOrientation::LandscapeLeft) {
    ScreenProfile s;
    s.width = width;
    s.height = height;
    s.dpi = dpi;
    s.safeArea = safeArea;
    s.orientation = orientation;
    device->SetScreen(s);
  }

  // The controller's object with the manager beside it, set up before their create hooks run,
  // as the first scene builds it.
  void Build(bool logging = false) {
    GameObject& object = engine.CreateObject("AdController");
    object.SetActive(false);
    ad = &object.AddComponent<StillAdController>();
    ad->showBannerBackground = true;
    bg = &object.AddComponent<BannerBgManager>();
    bg->BannerColor = bg->nativeColor = kFill;
    bg->adaptiveColor = kAdaptiveFill;
    bg->bannerBorderColor = bg->adaptiveBorderColor = bg->nativeBorderColor = kBorder;
    bg->adLabelColor = kLabel;
    bg->Logging = logging;
    object.SetActive(true);
  }

  [[nodiscard]] const std::vector<OverlayDraw>& Draws() { return engine.overlay().Draws(); }
  [[nodiscard]] const std::vector<OverlayTextureEvent>& TextureEvents() { return engine.overlay().TextureEvents(); }
  [[nodiscard]] std::vector<std::string> SafeAreaLines() const {
    std::vector<std::string> out;
    for (const auto& l : logLines)
      if (l.rfind("New safe area applied", 0) == 0) out.push_back(l);
    return out;
  }

  DeviceInfo* device = nullptr;
  StillAdController* ad = nullptr;
  BannerBgManager* bg = nullptr;
};

// ---- what a frame draws ----------------------------------------------------

TEST_F(BannerBgManagerTest, KnownScreenRecordsTwoCallsPerPanelAndBuildsEachImageOnce) {
  Build();
  // Not loaded yet (0 x 0): the defaults at 320 dpi, 580 x 60 and full width x 40.
  bg->SetBannerSize(SizedBannerView(0, 0));
  bg->SetAdaptivBannerSize(SizedBannerView(0, 0));
  bg->SetNativeSize(SizedBannerView(600, 500));
  EXPECT_FLOAT_EQ(bg->bannerWidht, 580);
  EXPECT_FLOAT_EQ(bg->bannerHeight, 60);
  engine.RunFrame();

  // Banner at the bottom centre, adaptive along the bottom, native at the bottom left.
  const std::vector<OverlayDraw> expected = {
      TextureDraw({655, 1000, 610, 80}, bg->bannerTexture),  LabelDraw(1245, 1003),
      TextureDraw({0, 1010, 1920, 70}, bg->adaptiveTexture), LabelDraw(1900, 1013),
      TextureDraw({0, 560, 630, 520}, bg->nativeTexture),    LabelDraw(610, 563),
  };
  EXPECT_EQ(Draws(), expected);
  using Kind = OverlayTextureEvent::Kind;
  const std::vector<OverlayTextureEvent> built = {
      {Kind::Create, bg->bannerTexture.Id(), 610, 80},    {Kind::Upload, bg->bannerTexture.Id(), 610, 80},
      {Kind::Create, bg->adaptiveTexture.Id(), 1920, 70}, {Kind::Upload, bg->adaptiveTexture.Id(), 1920, 70},
      {Kind::Create, bg->nativeTexture.Id(), 630, 520},   {Kind::Upload, bg->nativeTexture.Id(), 630, 520},
  };
  EXPECT_EQ(TextureEvents(), built);

  // Later frames reuse the images: the same calls, nothing built, the sizes enlarged once.
  engine.RunFrames(3);
  EXPECT_EQ(Draws(), expected);
  EXPECT_EQ(TextureEvents(), built);
  EXPECT_FLOAT_EQ(bg->bannerWidht, 610);
  EXPECT_FLOAT_EQ(bg->bannerHeight, 80);
  EXPECT_TRUE(bg->showBannerBg && bg->showAdaptiveBg && bg->showNativeBg);
}

TEST_F(BannerBgManagerTest, RendersFramedPanelsAndLabelsPixelForPixel) {
  SetScreen(480, 320, 160);
  Build();
  ad->banner_Position = AdPosition::Top;
  bg->SetDefaultBannerSize();          // 290 x 30 -> a 320 x 50 panel
  bg->SetDefaultAdaptiveBannerSize();  // 480 x 20 -> 480 x 50
  engine.RunFrame();
  const OverlayImage image = engine.overlay().Render();

  OverlayImage expected;
  expected.width = 480;
  expected.height = 320;
  expected.pixels.assign(480 * 320, Rgba8{});
  auto paint = [&](int x0, int y0, int x1, int y1, const Color& c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) expected.pixels[static_cast<std::size_t>(y * 480 + x)] = Rgba8::From(c);
  };
  // Banner, top centre: a 3-pixel frame; "AD" at the lower right, each glyph 7.2 x 8.4 at 12.
  paint(80, 0, 400, 50, kBorder);
  paint(83, 3, 397, 47, kFill);
  paint(380, 35, 394, 43, kLabel);
  // Adaptive, along the bottom: one-pixel ends, 3-pixel top and bottom, label at the right.
  paint(0, 270, 480, 320, kBorder);
  paint(1, 273, 479, 317, kAdaptiveFill);
  paint(460, 273, 474, 281, kLabel);

  ASSERT_EQ(image.width, expected.width);
  ASSERT_EQ(image.height, expected.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (!(image.At(x, y) == expected.At(x, y))) {
        ADD_FAILURE() << "first differing pixel at " << x << "," << y;
        return;
      }
}

TEST_F(BannerBgManagerTest, DrawsNothingWhileTheControllerSaysNoBackground) {
  Build();
  ad->showBannerBackground = false;
  bg->SetBannerSize(SizedBannerView(320, 50));
  bg->SetAdaptivBannerSize(SizedBannerView(1920, 90));
  bg->SetNativeSize(SizedBannerView(600, 500));
  engine.RunFrames(2);
  EXPECT_TRUE(Draws().empty());
  EXPECT_TRUE(TextureEvents().empty());
}

TEST_F(BannerBgManagerTest, DestroyingTheBannerBackgroundLeavesTheOtherPanels) {
  Build();
  bg->SetBannerSize(SizedBannerView(320, 50));
  bg->SetAdaptivBannerSize(SizedBannerView(1920, 90));
  bg->SetNativeSize(SizedBannerView(600, 500));
  engine.RunFrame();
  ASSERT_EQ(Draws().size(), 6u);
  const std::vector<OverlayDraw> others(Draws().begin() + 2, Draws().end());
  const std::uint64_t banner = bg->bannerTexture.Id();

  bg->DestroyBannerBG();
  engine.RunFrame();
  EXPECT_EQ(Draws(), others);
  EXPECT_EQ(TextureEvents().back(), (OverlayTextureEvent{OverlayTextureEvent::Kind::Free, banner, 350, 70}));
  EXPECT_EQ(engine.overlay().LiveTextures(), 2u);
  EXPECT_FALSE(bg->showBannerBg);
  EXPECT_FLOAT_EQ(bg->bannerWidht, 0);
}

TEST_F(BannerBgManagerTest, ANewSizeReportRebuildsThePanelOnceAndFreesTheOld) {
  Build();
  bg->SetBannerSize(SizedBannerView(320, 50));
  engine.RunFrames(2);
  const std::uint64_t first = bg->bannerTexture.Id();
  bg->SetBannerSize(SizedBannerView(468, 60));
  engine.RunFrames(2);

  using Kind = OverlayTextureEvent::Kind;
  const std::uint64_t second = bg->bannerTexture.Id();
  const std::vector<OverlayTextureEvent> events = {
      {Kind::Create, first, 350, 70},  {Kind::Upload, first, 350, 70},  {Kind::Free, first, 350, 70},
      {Kind::Create, second, 498, 80}, {Kind::Upload, second, 498, 80},
  };
  EXPECT_EQ(TextureEvents(), events);
  EXPECT_EQ(Draws().front(), TextureDraw({711, 1000, 498, 80}, bg->bannerTexture));
}

// The panel's size is kept with the texture it was read from: another texture put in its
// place is drawn at its own size where the last built one stood, and none is built over it.
TEST_F(BannerBgManagerTest, APanelIsDrawnAtTheSizeOfTheTextureItHoldsNow) {
  Build();
  bg->SetBannerSize(SizedBannerView(320, 50));
  engine.RunFrame();
  bg->bannerTexture = engine.overlay().CreateTexture(100, 40);
  const std::size_t events = TextureEvents().size();
  engine.RunFrames(2);
  EXPECT_EQ(TextureEvents().size(), events);
  EXPECT_EQ(Draws().front(), TextureDraw({785, 1010, 100, 40}, bg->bannerTexture));
}

// A placeholder size set over a built adaptive panel used to leave the old image, now drawn
// 30 pixels short and off the bottom edge; the default size is a size report like any other.
TEST_F(BannerBgManagerTest, ADefaultSizeOverABuiltPanelRebuildsIt) {
  Build();
  bg->SetAdaptivBannerSize(SizedBannerView(0, 0));
  engine.RunFrame();
  ASSERT_EQ(Draws().front().rect, (Rect{0, 1010, 1920, 70}));

  bg->SetDefaultAdaptiveBannerSize();
  engine.RunFrame();
  EXPECT_EQ(Draws().front(), TextureDraw({0, 1010, 1920, 70}, bg->adaptiveTexture));
  EXPECT_EQ(engine.overlay().LiveTextures(), 1u);
}

// ---- placement -------------------------------------------------------------

TEST_F(BannerBgManagerTest, AdaptivePanelSpansTheScreenFromTheLeftEdgeWhereverItSits) {
  SetScreen(1080, 1920, 420, {}, ScreenOrientation::Portrait);
  Build();
  for (AdPosition position : {AdPosition::Top, AdPosition::Bottom, AdPosition::TopLeft, AdPosition::TopRight,
                              AdPosition::BottomLeft, AdPosition::BottomRight, AdPosition::Center}) {
    SCOPED_TRACE(std::string(AdPositionName(position)));
    ad->adaptiveBannerPosition = position;
    bg->SetAdaptivBannerSize(SizedBannerView(728, 150));
    engine.RunFrame();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_FLOAT_EQ(Draws()[0].rect.x, 0);
    EXPECT_FLOAT_EQ(Draws()[0].rect.width, 1080);
    EXPECT_FLOAT_EQ(Draws()[0].rect.height, 180);
    EXPECT_EQ(engine.overlay().TextureEvents().back().width, 1080);
  }
}

TEST_F(BannerBgManagerTest, ANarrowerSafeAreaMovesBannerAndNativeRightButNotAdaptive) {
  SetScreen(1920, 1080, 320, SafeArea{120, 0, 1800, 1080});
  Build();
  bg->SetBannerSize(SizedBannerView(0, 0));
  bg->SetAdaptivBannerSize(SizedBannerView(0, 0));
  bg->SetNativeSize(SizedBannerView(600, 500));
  engine.RunFrame();

  EXPECT_EQ(bg->SafeAreaRect, (Rect{120, 0, 1800, 1080}));
  // The known screen's calls, banner and native 120 pixels further right.
  const std::vector<OverlayDraw> expected = {
      TextureDraw({775, 1000, 610, 80}, bg->bannerTexture),  LabelDraw(1365, 1003),
      TextureDraw({0, 1010, 1920, 70}, bg->adaptiveTexture), LabelDraw(1900, 1013),
      TextureDraw({120, 560, 630, 520}, bg->nativeTexture),  LabelDraw(730, 563),
  };
  EXPECT_EQ(Draws(), expected);
}

TEST_F(BannerBgManagerTest, BottomLeftSitsHigherThanBottomRightByTheSafeAreaTop) {
  SetScreen(1920, 1080, 320, SafeArea{0, 40, 1920, 1040});
  Build();
  auto nativeTop = [&](AdPosition position) {
    ad->nativebannerPosition = position;
    bg->SetNativeSize(SizedBannerView(600, 500));
    engine.RunFrame();
    return Draws().at(0).rect.y;
  };
  EXPECT_FLOAT_EQ(nativeTop(AdPosition::BottomRight), 560);
  EXPECT_FLOAT_EQ(nativeTop(AdPosition::BottomLeft), 520);
}

TEST_F(BannerBgManagerTest, PlacementTable) {
  // Odd sizes show the integer halves; a font size of 14 shows where the fixed 12 stands.
  SetScreen(1921, 1081, 320, SafeArea{0, 30, 1921, 1051});
  Build();
  bg->label_FontSize = 14;
  const OverlayTexture texture = engine.overlay().CreateTexture(201, 51);
  struct Case {
    AdPosition position;
    BannerAdTypes type;
    bool smart;
    BannerPositionValues want;
  };
  using T = BannerAdTypes;
  const Case cases[] = {
      {AdPosition::Top, T::BANNER, false, {860, 0, 1041, 34}},
      {AdPosition::Bottom, T::BANNER, false, {860, 1030, 1041, 1033}},
      {AdPosition::TopLeft, T::BANNER, false, {0, 0, 181, 36}},
      {AdPosition::TopRight, T::BANNER, false, {1720, 0, 1723, 34}},
      {AdPosition::BottomLeft, T::BANNER, false, {0, 1000, 181, 1003}},
      {AdPosition::BottomRight, T::BANNER, false, {1720, 1030, 1723, 1033}},
      {AdPosition::Center, T::BANNER, false, {860, 515, 1041, 549}},
      {static_cast<AdPosition>(9), T::BANNER, false, {0, 0, 0, 0}},
      // A smart banner keeps its label clear of the frame and the font.
      {AdPosition::Top, T::BANNER, true, {860, 0, 1024, 34}},
      {AdPosition::Bottom, T::BANNER, true, {860, 1030, 1024, 1033}},
      {AdPosition::Center, T::BANNER, true, {860, 515, 1024, 549}},
      {AdPosition::TopLeft, T::BANNER, true, {0, 0, 181, 36}},
      {AdPosition::Top, T::NATIVE, true, {860, 0, 1041, 34}},
      // The adaptive panel starts at the left edge; its label stays where the table put it.
      {AdPosition::TopRight, T::ADAPTIVE, false, {0, 0, 1723, 34}},
      {AdPosition::Bottom, T::ADAPTIVE, true, {0, 1030, 1041, 1033}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(AdPositionName(c.position)) + " " + std::string(BannerAdTypeName(c.type)) +
                 (c.smart ? " smart" : ""));
    ad->HasSmartbanner = c.smart;
    const BannerPositionValues got = bg->GetBannerPosition(c.position, texture, false, c.type);
    EXPECT_FLOAT_EQ(got.posX, c.want.posX);
    EXPECT_FLOAT_EQ(got.posY, c.want.posY);
    EXPECT_FLOAT_EQ(got.labelX, c.want.labelX);
    EXPECT_FLOAT_EQ(got.labelY, c.want.labelY);
  }
}

TEST_F(BannerBgManagerTest, DefaultSizesFollowTheDensityAndTheSmartBanner) {
  struct Case {
    float dpi;
    bool smart;
    float banner[2], adaptive[2], native[2];
  };
  const Case cases[] = {
      {320, false, {580, 60}, {1920, 40}, {540, 460}},
      {320, true, {1920, 60}, {1920, 40}, {1920, 460}},
      {480, false, {870, 90}, {1920, 60}, {810, 690}},
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + (c.smart ? " smart" : ""));
    SetScreen(1920, 1080, c.dpi);
    ad->HasSmartbanner = c.smart;
    // A view that reports either side as 0 counts as not loaded.
    bg->SetBannerSize(SizedBannerView(320, 0));
    bg->SetAdaptivBannerSize(SizedBannerView(0, 90));
    bg->SetNativeSize(SizedBannerView(-1, -1));
    EXPECT_FLOAT_EQ(bg->bannerWidht, c.banner[0]);
    EXPECT_FLOAT_EQ(bg->bannerHeight, c.banner[1]);
    EXPECT_FLOAT_EQ(bg->adaptiveBannerWidht, c.adaptive[0]);
    EXPECT_FLOAT_EQ(bg->adaptiveBannerHeight, c.adaptive[1]);
    EXPECT_FLOAT_EQ(bg->nativeWidht, c.native[0]);
    EXPECT_FLOAT_EQ(bg->nativeHeight, c.native[1]);
    EXPECT_FLOAT_EQ(bg->defaultBannerWidht, c.banner[0]);
    EXPECT_FLOAT_EQ(bg->defaultNativeHeight, c.native[1]);
  }
}

// ---- safe-area tracking ----------------------------------------------------

TEST_F(BannerBgManagerTest, LogsEachSafeAreaChangeOnce) {
  Build(/*logging=*/true);
  EXPECT_FALSE(bg->ConformX);
  EXPECT_FALSE(bg->ConformY);
  // Not conforming either way, the logged rectangle is the whole screen.
  const std::vector<std::string> atCreate = {
      "New safe area applied to AdController: x=0, y=0, w=1920, h=1080 on full extents w=1920, h=1080"};
  EXPECT_EQ(SafeAreaLines(), atCreate);
  engine.RunFrames(3);
  EXPECT_EQ(SafeAreaLines(), atCreate);

  bg->ConformX = true;
  SetScreen(1920, 1080, 320, SafeArea{120, 0, 1800, 1080});
  engine.RunFrames(2);
  EXPECT_EQ(bg->LastSafeArea, (Rect{120, 0, 1800, 1080}));
  // Turned to portrait: the same safe area would not do, the screen changed.
  SetScreen(1080, 1920, 320, SafeArea{0, 87.5f, 1080, 1800}, ScreenOrientation::Portrait);
  engine.RunFrames(2);
  const std::vector<std::string> lines = {
      atCreate[0], "New safe area applied to AdController: x=120, y=0, w=1800, h=1080 on full extents w=1920, h=1080",
      "New safe area applied to AdController: x=0, y=0, w=1080, h=1920 on full extents w=1080, h=1920"};
  EXPECT_EQ(SafeAreaLines(), lines);
  EXPECT_EQ(bg->LastSafeArea, (Rect{0, 87.5f, 1080, 1800}));
  EXPECT_EQ(bg->LastOrientation, ScreenOrientation::Portrait);
  EXPECT_EQ(bg->LastScreenWidth, 1080);
}

TEST_F(BannerBgManagerTest, SilentUnlessLogging) {
  Build();
  SetScreen(1920, 1080, 320, SafeArea{120, 0, 1800, 1080});
  engine.RunFrame();
  EXPECT_EQ(bg->LastSafeArea, (Rect{120, 0, 1800, 1080}));
  EXPECT_TRUE(SafeAreaLines().empty());
}

TEST_F(BannerBgManagerTest, SimulatedDevicesStandInOnlyInTheDevelopmentEnvironment) {
  struct Case {
    SimDevice sim;
    bool development;
    int width, height;
    Rect want;
  };
  const Case cases[] = {
      {SimDevice::iPhoneX, true, 1125, 2436, {0, 0.04187192f * 2436, 1125, 0.9039409f * 2436}},
      {SimDevice::iPhoneX, true, 2436, 1125, {0.054187194f * 2436, 0.056f * 1125, 0.89162564f * 2436, 0.944f * 1125}},
      {SimDevice::iPhoneXsMax, true, 1242, 2688, {0, 0.03794643f * 2688, 1242, 0.9129464f * 2688}},
      {SimDevice::Pixel3XL_LSL, true, 2960, 1440, {0, 0, 0.94222975f * 2960, 1440}},
      {SimDevice::Pixel3XL_LSR, true, 2960, 1440, {0.05777027f * 2960, 0, 0.94222975f * 2960, 1440}},
      // On a phone the device's own safe area counts, whatever is simulated.
      {SimDevice::iPhoneX, false, 2436, 1125, {0, 0, 2436, 1125}},
      {SimDevice::None, true, 2436, 1125, {0, 0, 2436, 1125}},
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.sim)) + (c.development ? " development" : " phone") + " " +
                 std::to_string(c.width) + "x" + std::to_string(c.height));
    BannerBgManager::Sim = c.sim;
    BannerBgManager::DevelopmentEnvironment = c.development;
    SetScreen(c.width, c.height, 320);
    engine.RunFrame();
    EXPECT_FLOAT_EQ(bg->LastSafeArea.x, c.want.x);
    EXPECT_FLOAT_EQ(bg->LastSafeArea.y, c.want.y);
    EXPECT_FLOAT_EQ(bg->LastSafeArea.width, c.want.width);
    EXPECT_FLOAT_EQ(bg->LastSafeArea.height, c.want.height);
    EXPECT_EQ(bg->SafeAreaRect, bg->LastSafeArea);
  }
}

// A stand-in for the device's report, as a test or a desk build may place one.
class NarrowSafeArea : public DeviceSafeArea {
 public:
  [[nodiscard]] Rect GetSafeArea() const override { return {0, 0, 1700, 1080}; }
};

TEST_F(BannerBgManagerTest, LaysOutAgainstTheReferencedSafeAreaElseTheDevice) {
  Build();
  auto& area = engine.CreateObject("SafeArea").AddComponent<NarrowSafeArea>();
  bg->ScreenSafeArea = area.HandleAs<DeviceSafeArea>();
  bg->SetBannerSize(SizedBannerView(0, 0));
  engine.RunFrame();
  EXPECT_EQ(bg->SafeAreaRect, (Rect{0, 0, 1700, 1080}));
  EXPECT_EQ(bg->LastSafeArea, (Rect{0, 0, 1700, 1080}));
  EXPECT_FLOAT_EQ(Draws().at(0).rect.x, 655 + 220);

  // Once the reference is gone the device's own safe area (the whole screen) counts.
  engine.Destroy(area.gameObject());
  engine.RunFrames(2);
  EXPECT_FALSE(bg->ScreenSafeArea);
  EXPECT_EQ(bg->SafeAreaRect, (Rect{0, 0, 1920, 1080}));
  EXPECT_FLOAT_EQ(Draws().at(0).rect.x, 655);
}

}  // namespace
}  // namespace zorv
