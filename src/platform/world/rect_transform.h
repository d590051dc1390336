#pragma once
// Where a user-interface object sits on screen, in the usual rect-transform model. Positions
// are canvas units, origin at the top-left, y downwards (as on the overlay). The anchors are
// fractions of the parent's rectangle (0,0 its top-left, 1,1 its bottom-right): with both
// anchors at one point the object is `sizeDelta` big; apart, it stretches between them and
// `sizeDelta` is added to that span. The pivot, a fraction of the object's own rectangle, sits
// `anchoredPosition` away from the point between the anchors that the pivot names.
//
// A parent without a RectTransform is the canvas: the whole screen, measured in reference
// units so that a layout made for a landscape phone of kReferenceWidth x kReferenceHeight fits
// any screen (in portrait it shrinks to the width and gains height).
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace zorv {

struct CanvasScale {
  float scale = 1;  // screen pixels per canvas unit
  float width = 0;  // the canvas in canvas units
  float height = 0;
};

class RectTransform final : public Component {
 public:
  static constexpr float kReferenceWidth = 1280;
  static constexpr float kReferenceHeight = 720;

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

  // The rectangle this transform gives inside `parent` (both canvas units).
  [[nodiscard]] Rect RectIn(const Rect& parent) const noexcept;
  // In canvas units, through the RectTransforms above it up to the canvas.
  [[nodiscard]] Rect CanvasRect() const;
  // In screen pixels of the running engine's screen.
  [[nodiscard]] Rect ScreenRect() const;

  // The canvas a screen of that many pixels gives; sizes below one pixel count as one.
  [[nodiscard]] static CanvasScale CanvasFor(int screenWidth, int screenHeight) noexcept;

  // Setters for layouts written in code: one call per common placement.
  // A fixed-size box whose pivot sits at `position` from the anchor point (both anchors there).
  RectTransform& Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt) noexcept;
  RectTransform& Place(Vec2 anchor, Vec2 position, Vec2 size) noexcept { return Place(anchor, position, size, anchor); }
  // Stretched over the parent, inset by `left, top, right, bottom`.
  RectTransform& Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0) noexcept;
};

}  // namespace zorv
