/*
 * Works out where a user-interface object lies by climbing its parents to the canvas and placing
 * each rectangle inside the one above. CanvasRect recurses and lets RectIn do the placing, and
 * ScreenRect scales the result to pixels. Nothing is cached, so a changed anchor, parent or screen
 * size shows in the next call.
 */
#include "platform/world/rect_transform.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/world/screen.h"

namespace zorv {

Rect RectTransform::RectIn(const Rect& parent) const noexcept {
  const float minX = parent.x + parent.width * anchorMin.x;
  const float maxX = parent.x + parent.width * anchorMax.x;
  const float minY = parent.y + parent.height * anchorMin.y;
  const float maxY = parent.y + parent.height * anchorMax.y;
  const float width = (maxX - minX) + sizeDelta.x;
  const float height = (maxY - minY) + sizeDelta.y;
  // The pivot's point between the anchors, then the box hung from it.
  const float pivotX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  const float pivotY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  return Rect{pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
}

Rect RectTransform::CanvasRect() const {
  const CanvasScale canvas = CanvasFor(Screen::Width(), Screen::Height());
  Rect parentRect{0, 0, canvas.width, canvas.height};
  // Nearest RectTransform above; objects between without one pass their parent's rect on.
  for (const GameObject* p = gameObject().Parent(); p; p = p->Parent()) {
    if (const auto* rt = p->GetComponent<RectTransform>()) {
      parentRect = rt->CanvasRect();
      break;
    }
  }
  return RectIn(parentRect);
}

Rect RectTransform::ScreenRect() const {
  const float s = CanvasFor(Screen::Width(), Screen::Height()).scale;
  const Rect r = CanvasRect();
  return Rect{r.x * s, r.y * s, r.width * s, r.height * s};
}

CanvasScale RectTransform::CanvasFor(int screenWidth, int screenHeight) noexcept {
  const float w = static_cast<float>(std::max(1, screenWidth));
  const float h = static_cast<float>(std::max(1, screenHeight));
  // The smaller ratio wins, so the reference layout fits both ways and the other axis gains units.
  // A 1080x1920 portrait screen gives min(0.84375, 2.67) = 0.84375, hence a canvas 1280 wide and
  // about 2276 high.
  const float scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
  return CanvasScale{scale, w / scale, h / scale};
}

RectTransform& RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt) noexcept {
  anchorMin = anchorMax = anchor;
  anchoredPosition = position;
  sizeDelta = size;
  pivot = pivotAt;
  return *this;
}

RectTransform& RectTransform::Stretch(float left, float top, float right, float bottom) noexcept {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0, 0};
  anchoredPosition = {left, top};
  // With the anchors at the parent's corners, sizeDelta is what the span loses: in a parent 1280
  // wide, left 10 and right 20 give x = 10 and width 1280 - 30 = 1250.
  sizeDelta = {-(left + right), -(top + bottom)};
  return *this;
}

}  // namespace zorv
