#pragma once
// Spins an object about one of its own axes at a steady rate.
#include "platform/engine/component.h"

namespace zorv {

enum class RotateDirection { RotateX = 0, RotateY = 1, RotateZ = 2 };

class RotateObj : public Component {
 public:
  float Speed = 20;  // degrees per second
  RotateDirection rotateDirection = RotateDirection::RotateX;

 private:
  void OnUpdate() override;
};

}  // namespace zorv
