#pragma once
// Where a screen panel sits: its anchors and pivot as fractions of the screen (0..1, x from
// the left, y from the bottom) and an offset in pixels from the anchor.
#include "platform/engine/component.h"

namespace zorv {

struct PanelPoint {
  float x = 0.5f;
  float y = 0.5f;
  constexpr bool operator==(const PanelPoint&) const = default;
};

class PanelLayout : public Component {
 public:
  PanelPoint anchorMin;
  PanelPoint anchorMax;
  PanelPoint pivot;
  PanelPoint anchoredPosition{0, 0};

  // Anchors and pivot at one point, `offsetX` pixels across from it.
  void AnchorAt(PanelPoint at, float offsetX) noexcept {
    anchorMin = anchorMax = pivot = at;
    anchoredPosition = {offsetX, 0};
  }
};

}  // namespace zorv
