#pragma once
// The window's own layouts where the content's landscape one does not serve: a portrait
// placement per screen (a 720-unit wide canvas, anchored for a tall screen), a few landscape
// ones that keep clear of the bottom banner, and room for a panel's title.
#include <optional>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace zorv {

// Anchored as RectTransform::Place: a box of `size` whose `pivot` sits at `position` from the
// parent's `anchor` point (y down).
struct Placement {
  Vec2 anchor;
  Vec2 position;
  Vec2 size;
  Vec2 pivot{0.5f, 0.5f};
};

// Where `object` goes on a screen of that orientation instead of its RectTransform's place;
// nullopt keeps that.
[[nodiscard]] std::optional<Placement> PlacementFor(const GameObject& object, bool portrait);
// The rect of `placement` inside `parent` (canvas units).
[[nodiscard]] Rect PlaceIn(const Placement& placement, const Rect& parent) noexcept;

// Panels that stand over the play and the menus, topmost first: while one is up the HUD's
// controls and the minimap are not drawn, and no panel below it is.
[[nodiscard]] int ModalRank(const GameObject& object) noexcept;  // -1: not a modal panel
// A countdown to an ad ("Ad in 3"): it stands above the panel under it instead of hiding it.
[[nodiscard]] bool CountdownStrip(const GameObject& object) noexcept;

}  // namespace zorv
