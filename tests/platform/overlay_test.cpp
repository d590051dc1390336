/*
 * Drives an engine's overlay from inside real frames, then inspects what came out: the list of
 * recorded draws, the log of texture events and the pixels of a rendered picture. Drawing happens
 * in a component that hands the frame's overlay to a callback supplied by the test, so a test
 * first sets the callback, then runs a frame, and only then looks at the draws or renders them.
 * Textures have two states throughout, the pixels being edited and the pixels last uploaded, and
 * drawing uses the second. Screen size, density and safe area come from a device service that a
 * test can replace at any point.
 */
#include "platform/world/overlay.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/device_info.h"

namespace zorv {
namespace {

// Draws whatever the test asks for in the overlay phase of each frame.
class Painter : public Component {
 public:
  // May be empty, and the frame then draws nothing. A callback that captures a test's locals by
  // reference must not run once they are gone.
  std::function<void(Overlay&)> paint;

 private:
  void OnOverlay() override {
    if (paint) paint(Engine::Current()->overlay());
  }
};

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kHalfWhite{1, 1, 1, 0.5f};

struct OverlayFrame : ::testing::Test {
  // Can be called again to swap the screen under the same engine. With the safe area left out, the
  // overlay reports the whole screen: 720 by 1280 gives a safe height of 1280.
  void UseScreen(int width, int height, float dpi, SafeArea safe = {}) {
    ScreenProfile screen;
    screen.width = width;
    screen.height = height;
    screen.dpi = dpi;
    screen.safeArea = safe;
    engine.services().Emplace<DeviceInfo>(DeviceProfile{}, screen, InstalledPackagesProfile{},
                                          NetworkReachability::ViaLocalNetwork);
  }
  Painter& AddPainter(std::function<void(Overlay&)> paint) {
    auto& p = engine.CreateObject("painter").AddComponent<Painter>();
    p.paint = std::move(paint);
    return p;
  }

  // One character a pixel, rows from the top.
  static OverlayImage Picture(const std::vector<std::string>& rows, const std::map<char, Rgba8>& legend) {
    OverlayImage image;
    image.height = static_cast<int>(rows.size());
    // The width is taken from the first row, so rows of unequal length would give a pixel count
    // that does not match width times height.
    image.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    // A character that is not in the legend makes at() throw, so a typing slip in a picture cannot
    // pass as a colour.
    for (const std::string& row : rows)
      for (char c : row) image.pixels.push_back(legend.at(c));
    return image;
  }
  // The reverse of Picture, for failure messages. A pixel whose colour is not in the legend prints
  // as '?'.
  static std::string Show(const OverlayImage& image, const std::map<char, Rgba8>& legend) {
    std::string out;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        char c = '?';
        for (const auto& [k, v] : legend)
          if (v == image.At(x, y)) c = k;
        out += c;
      }
      out += '\n';
    }
    return out;
  }

  // A fixture member, so it outlives the textures and callbacks' captures that a test body holds
  // as locals.
  Engine engine;
};

TEST_F(OverlayFrame, AKnownFrameIsRecordedCallByCallAndRendersToTheExpectedPixels) {
  UseScreen(10, 6, 160);
  OverlayTexture panel;
  OverlayTexture checker;
  AddPainter([&](Overlay& overlay) {
    // The handle tests false until a texture is created, so the second frame skips this block and
    // draws the same two textures again.
    if (!panel) {
      // A bordered panel, built once: blue frame, red inside.
      panel = overlay.CreateTexture(4, 3);
      panel.Fill(kRed);
      for (int x = 0; x < 4; ++x) {
        panel.SetPixel(x, 0, kBlue);
        panel.SetPixel(x, 2, kBlue);
      }
      panel.SetPixel(0, 1, kBlue);
      panel.SetPixel(3, 1, kBlue);
      panel.Upload();
      checker = overlay.CreateTexture(2, 1);
      checker.SetPixel(0, 0, kGreen);
      checker.SetPixel(1, 0, Color{0, 1, 0, 0});  // transparent
      checker.Upload();
    }
    overlay.DrawRect(Rect{0, 0, 10, 1}, kHalfWhite);
    overlay.DrawTexture(Rect{1, 1, 4, 3}, panel, false);
    // Two source pixels over four by two: the green one covers columns 6 and 7, the transparent
    // one leaves the background in columns 8 and 9.
    overlay.DrawTexture(Rect{6, 4, 4, 2}, checker);  // stretched two-fold, blended
    overlay.DrawLabel(Rect{6, 1, 3, 2}, "AD", LabelStyle{2, true, kRed});
  });
  engine.RunFrame();
  engine.RunFrame();  // built once, drawn every frame

  const Overlay& overlay = engine.overlay();
  // Two frames have run, yet four draws are expected, so the record holds the last frame only. The
  // fifth field is the blend flag, true for the checker because DrawTexture was called without its
  // last argument.
  OverlayDraw rect{OverlayDrawKind::Rect, Rect{0, 0, 10, 1}, kHalfWhite, 0, true, "", 0, false};
  OverlayDraw tex{OverlayDrawKind::Texture, Rect{1, 1, 4, 3}, Color::White(), panel.Id(), false, "", 0, false};
  OverlayDraw tex2{OverlayDrawKind::Texture, Rect{6, 4, 4, 2}, Color::White(), checker.Id(), true, "", 0, false};
  OverlayDraw label{OverlayDrawKind::Label, Rect{6, 1, 3, 2}, kRed, 0, true, "AD", 2, true};
  EXPECT_EQ(overlay.Draws(), (std::vector<OverlayDraw>{rect, tex, tex2, label}));
  EXPECT_EQ(overlay.LiveTextures(), 2u);

  // Half white over opaque black is 0.5 * 255 = 127.5, stored as 128, and the alpha stays 255.
  const std::map<char, Rgba8> legend{{'.', Rgba8{0, 0, 0, 255}},
                                     {'w', Rgba8{128, 128, 128, 255}},
                                     {'r', Rgba8{255, 0, 0, 255}},
                                     {'b', Rgba8{0, 0, 255, 255}},
                                     {'g', Rgba8{0, 255, 0, 255}}};
  // A bold label of font size 2 is a block 1.2 by 1.4 pixels a character, every 1.2 pixels:
  // the centres 6.5 and 7.5 fall in one block each, 8.5 in none; only row 1 is covered.
  const OverlayImage expected =
      Picture({"wwwwwwwwww", ".bbbb.rr..", ".brrb.....", ".bbbb.....", "......gg..", "......gg.."}, legend);
  const OverlayImage got = overlay.Render(Color::Black());
  EXPECT_EQ(got, expected) << Show(got, legend);
}

TEST_F(OverlayFrame, ARebuiltTextureFreesTheOldOneAndDrawingUsesWhatWasUploadedLast) {
  UseScreen(2, 1, 160);
  Overlay& overlay = engine.overlay();
  OverlayTexture t = overlay.CreateTexture(1, 1);
  const std::uint64_t first = t.Id();
  // The right-hand side is built before the assignment lets go of the old texture, so the log
  // reads create, create, free, and the two ids differ.
  t = overlay.CreateTexture(2, 1);  // rebuilt at a new size
  const std::uint64_t second = t.Id();
  using K = OverlayTextureEvent::Kind;
  EXPECT_EQ(overlay.TextureEvents(), (std::vector<OverlayTextureEvent>{
                                         {K::Create, first, 1, 1}, {K::Create, second, 2, 1}, {K::Free, first, 1, 1}}));
  EXPECT_EQ(overlay.LiveTextures(), 1u);

  const Rect whole{0, 0, 2, 1};
  // The callback holds t by reference and so sees each step below. Blending is off, which makes
  // the rendered pixel the exact uploaded colour.
  Painter& painter = AddPainter([&](Overlay& o) { o.DrawTexture(whole, t, false); });
  struct Case {
    const char* name;
    std::function<void()> step;
    Rgba8 left;
  };
  const Rgba8 none{0, 0, 0, 0}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  // The steps share one texture and depend on their order: a Fill alone changes nothing on screen,
  // and the next Upload makes it visible.
  for (const Case& c : {Case{"filled, never uploaded: nothing", [&] { t.Fill(kRed); }, none},
                        Case{"uploaded", [&] { t.Upload(); }, red},
                        Case{"filled again, not uploaded: the old pixels", [&] { t.Fill(kBlue); }, red},
                        Case{"uploaded again", [&] { t.Upload(); }, blue}}) {
    SCOPED_TRACE(c.name);
    c.step();
    engine.RunFrame();
    EXPECT_EQ(overlay.Render().At(0, 0), c.left);
  }

  t.Reset();
  EXPECT_FALSE(t);
  EXPECT_EQ(overlay.LiveTextures(), 0u);
  EXPECT_EQ(overlay.TextureEvents().back(), (OverlayTextureEvent{K::Free, second, 2, 1}));
  engine.RunFrame();  // a freed texture draws nothing
  EXPECT_TRUE(overlay.Draws().empty());
  EXPECT_FALSE(overlay.CreateTexture(0, 4));
  // The callback refers to t and whole, which end with this test body, while the engine that owns
  // the painter lives on in the fixture.
  painter.paint = nullptr;
}

// Buffers are reused and an upload shares the pixels until they are written again: neither
// may show through. A new texture reads zero until written, whatever its buffer held before.
TEST_F(OverlayFrame, TexturePixelsReadZeroUntilWrittenAndAnUploadStaysAsUploaded) {
  Overlay& overlay = engine.overlay();
  const Rgba8 none{0, 0, 0, 0}, red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
  auto image = [](std::vector<Rgba8> pixels) { return OverlayImage{3, 2, std::move(pixels)}; };
  {
    // Created and freed at the same size as the next texture, which makes its buffers candidates
    // for reuse.
    OverlayTexture used = overlay.CreateTexture(3, 2);
    used.Fill(kRed);
    used.Upload();
    used.Fill(kBlue);  // both of its buffers hold colour when freed
  }
  OverlayTexture t = overlay.CreateTexture(3, 2);
  EXPECT_EQ(t.GetPixel(2, 1), none);
  EXPECT_EQ(overlay.UploadedImage(t.Id()), OverlayImage{}) << "never uploaded";
  struct Case {
    const char* name;
    std::function<void()> step;
    Rgba8 at21;             // GetPixel(2, 1) after the step
    OverlayImage uploaded;  // what drawing uses after it
  };
  // Each step starts from the state the last one left. Pixels run row by row, so (2, 1) is index 1
  // * 3 + 2 = 5. The green rect reaches past the edge and is clipped to (1, 1) and (2, 1), the
  // last two of six.
  const std::vector<Case> cases{
      {"one pixel set on fresh pixels", [&] { t.SetPixel(0, 0, kBlue); }, none, {}},
      {"uploaded", [&] { t.Upload(); }, none, image({blue, none, none, none, none, none})},
      {"a rect after the upload", [&] { t.FillRect(1, 1, 5, 5, kGreen); }, green,
       image({blue, none, none, none, none, none})},
      {"uploaded again", [&] { t.Upload(); }, green, image({blue, none, none, none, green, green})},
      {"filled whole", [&] { t.Fill(kRed); }, red, image({blue, none, none, none, green, green})},
      {"a pixel over the fill", [&] { t.SetPixel(2, 1, kBlue); }, blue, image({blue, none, none, none, green, green})},
      {"uploaded a third time", [&] { t.Upload(); }, blue, image({red, red, red, red, red, blue})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.step();
    EXPECT_EQ(t.GetPixel(2, 1), c.at21);
    EXPECT_EQ(overlay.UploadedImage(t.Id()), c.uploaded);
  }
  OverlayTexture blank = overlay.CreateTexture(3, 2);
  blank.Upload();  // never written: uploads zero
  EXPECT_EQ(overlay.UploadedImage(blank.Id()), image(std::vector<Rgba8>(6, none)));
}

TEST_F(OverlayFrame, ScreenDensityAndSafeAreaAreTheDeviceServices) {
  EXPECT_EQ(engine.overlay().ScreenWidth(), ScreenProfile{}.width);  // no device service: its defaults
  EXPECT_EQ(engine.overlay().SafeAreaRect().width, static_cast<float>(ScreenProfile{}.width));
  UseScreen(1080, 1920, 480, SafeArea{0, 80, 1080, 1760});
  // This reference is kept across the next UseScreen, so the later reads show that the overlay
  // looks the service up again.
  const Overlay& overlay = engine.overlay();
  EXPECT_EQ(overlay.ScreenWidth(), 1080);
  EXPECT_EQ(overlay.ScreenHeight(), 1920);
  EXPECT_EQ(overlay.Dpi(), 480);
  const SafeArea safe = overlay.SafeAreaRect();
  EXPECT_EQ(safe.y, 80);
  EXPECT_EQ(safe.height, 1760);
  const OverlayImage image = overlay.Render();
  EXPECT_EQ(image.width, 1080);
  EXPECT_EQ(image.height, 1920);
  UseScreen(720, 1280, 320);  // a new device service in place of the one found before
  EXPECT_EQ(overlay.ScreenWidth(), 720);
  EXPECT_EQ(overlay.SafeAreaRect().height, 1280);
}

}  // namespace
}  // namespace zorv
