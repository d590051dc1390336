// The layout model: anchors, pivots and sizes inside a parent, up to a canvas of the screen.
#include "platform/world/rect_transform.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/world/screen.h"

namespace zorv {
namespace {

// Compares the four parts within a thousandth, since the layout is worked out in floats.
void ExpectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.width, want.width, 1e-3f);
  EXPECT_NEAR(got.height, want.height, 1e-3f);
}

// The anchors pick a part of the parent, the size is added to that part's extent, and the pivot
// says which point of the box sits on the anchored point. For the centred box that point is (100 +
// 0.5 * 400, 50 + 0.5 * 200) = (300, 150); taking off half of 100 x 40 gives (250, 130). y grows
// downwards.
TEST(RectTransformTest, AnchorsPivotAndSizeGiveTheRectInTheParent) {
  const Rect parent{100, 50, 400, 200};
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect want;
  };
  // With anchors apart, the size is a difference from the stretched extent: -40 on a width of 400
  // leaves 360, and the middle pivot splits the loss, so the left edge moves from 100 to 120.
  const Case cases[] = {
      {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 130, 100, 40}},
      {"top-left corner, pivot there", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 30}, {110, 70, 50, 30}},
      {"bottom-right corner, pivot there, moved in", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 30}, {440, 210, 50, 30}},
      {"pivot at the box's centre on the top edge",
       {0.5f, 0},
       {0.5f, 0},
       {0.5f, 0.5f},
       {0, 0},
       {60, 20},
       {270, 40, 60, 20}},
      {"stretched over the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50, 400, 200}},
      {"stretched, inset by a negative size", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {120, 60, 360, 180}},
      {"stretched across, fixed height at the bottom", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {100, 220, 400, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform rt;
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.position;
    rt.sizeDelta = c.size;
    ExpectRect(rt.RectIn(parent), c.want);
  }
}

// The scale is the smaller of width / 1280 and height / 720, and the canvas is the screen divided
// by it. For 2400 x 1080 that is min(1.875, 1.5) = 1.5, hence 1600 x 720.
TEST(RectTransformTest, CanvasKeepsTheReferenceLayoutOnAnyScreen) {
  struct Case {
    int width, height;
    CanvasScale want;
  };
  const Case cases[] = {
      {1280, 720, {1, 1280, 720}},
      {1920, 1080, {1.5f, 1280, 720}},
      {2400, 1080, {1.5f, 1600, 720}},           // a long phone: wider canvas, same height
      {720, 1280, {0.5625f, 1280, 2275.5557f}},  // portrait: the width fits, more height
      {0, 0, {1.0f / 1280, 1280, 1280}},         // nonsense sizes count as one pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const CanvasScale got = RectTransform::CanvasFor(c.width, c.height);
    EXPECT_NEAR(got.scale, c.want.scale, 1e-5f);
    EXPECT_NEAR(got.width, c.want.width, 0.01f);
    EXPECT_NEAR(got.height, c.want.height, 0.01f);
  }
}

TEST(RectTransformTest, ChildrenNestInTheNearestRectAboveThroughPlainObjects) {
  Engine engine;
  engine.RunFrame();
  Screen::SetSize(1920, 1080);  // canvas 1280 x 720 at 1.5 pixels a unit
  GameObject& canvas = engine.CreateObject("Canvas");
  GameObject& panel = engine.CreateObject("Panel", &canvas);
  panel.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {400, 300});
  GameObject& group = engine.CreateObject("Group", &panel);  // no layout of its own
  GameObject& button = engine.CreateObject("Button", &group);
  // The group has no rect, so this one is placed in the panel, whose bottom-right corner is (840,
  // 510). With the pivot on the anchor, a 100 x 50 box 10 in from there starts at (730, 450).
  button.AddComponent<RectTransform>().Place({1, 1}, {-10, -10}, {100, 50});
  GameObject& backdrop = engine.CreateObject("Backdrop", &canvas);
  backdrop.AddComponent<RectTransform>().Stretch(20, 10, 20, 10);

  ExpectRect(panel.GetComponent<RectTransform>()->CanvasRect(), {440, 210, 400, 300});
  ExpectRect(button.GetComponent<RectTransform>()->CanvasRect(), {730, 450, 100, 50});
  // Canvas units times 1.5: 730 becomes 1095 and 450 becomes 675.
  ExpectRect(button.GetComponent<RectTransform>()->ScreenRect(), {1095, 675, 150, 75});
  ExpectRect(backdrop.GetComponent<RectTransform>()->CanvasRect(), {20, 10, 1240, 700});

  // The same layout on a portrait screen stays inside it.
  Screen::SetSize(720, 1280);
  // The rect follows the new size without a frame in between; the old x of 1095 would lie off this
  // screen.
  const Rect onScreen = button.GetComponent<RectTransform>()->ScreenRect();
  EXPECT_GE(onScreen.x, 0);
  EXPECT_LE(onScreen.x + onScreen.width, 720.0f + 1e-3f);
  EXPECT_LE(onScreen.y + onScreen.height, 1280.0f + 1e-3f);
}

}  // namespace
}  // namespace zorv
