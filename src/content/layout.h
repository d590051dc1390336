#pragma once
// Where the screens built in code put their widgets, as an editor's rect tool would: the
// layout is made for a 1280 x 720 landscape canvas (see RectTransform) and set beside the
// objects it places.
#include "platform/engine/game_object.h"
#include "platform/world/rect_transform.h"

namespace zorv::layout {

inline constexpr Vec2 kTopLeft{0, 0};
inline constexpr Vec2 kTop{0.5f, 0};
inline constexpr Vec2 kTopRight{1, 0};
inline constexpr Vec2 kCentre{0.5f, 0.5f};
inline constexpr Vec2 kBottomLeft{0, 1};
inline constexpr Vec2 kBottom{0.5f, 1};
inline constexpr Vec2 kBottomRight{1, 1};

inline RectTransform& Of(GameObject& o) {
  if (auto* rt = o.GetComponent<RectTransform>()) return *rt;
  return o.AddComponent<RectTransform>();
}
// A box of `size` hung by its own `anchor` point at `position` from the parent's `anchor` point.
inline GameObject& At(GameObject& o, Vec2 anchor, Vec2 position, Vec2 size) {
  Of(o).Place(anchor, position, size);
  return o;
}
// Centred on the point `position` away from the parent's `anchor`.
inline GameObject& CentredAt(GameObject& o, Vec2 anchor, Vec2 position, Vec2 size) {
  Of(o).Place(anchor, position, size, kCentre);
  return o;
}
inline GameObject& Fill(GameObject& o, float inset = 0) {
  Of(o).Stretch(inset, inset, inset, inset);
  return o;
}

}  // namespace zorv::layout
