#pragma once
// A light source; kept for scenes that switch lights, nothing is lit headless.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace zorv {

enum class LightType : std::uint8_t { Directional, Point, Spot };

class Light final : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 30.0f;
};

}  // namespace zorv
