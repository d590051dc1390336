#pragma once
// Immediate-mode screen overlay: components draw during the overlay phase of each frame;
// the list holds what was drawn in the last frame.
#include <string>
#include <vector>

#include "platform/world/math.h"

namespace zorv {

struct OverlayDraw {
  Rect rect;
  Color color;
  std::string what;  // texture or label name
};

class Overlay {
 public:
  void DrawTexture(const Rect& rect, const Color& color, std::string what = {}) {
    draws_.push_back({rect, color, std::move(what)});
  }
  [[nodiscard]] const std::vector<OverlayDraw>& Draws() const noexcept { return draws_; }

 private:
  friend class Engine;
  void BeginFrame() { draws_.clear(); }
  std::vector<OverlayDraw> draws_;
};

}  // namespace zorv
