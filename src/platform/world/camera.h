#pragma once
// A camera: nothing is rendered headless, but which camera is live and its lens settings
// are kept. Among live cameras the one with the greatest depth is drawn last, on top.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace zorv {

class Engine;

class Camera final : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float depth = 0.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;
  Color backgroundColor = Color::Black();

  // The first live camera on an object tagged "MainCamera", else nullptr. For use at once.
  [[nodiscard]] static Camera* Main(const Engine& engine);
  // The live camera with the greatest depth (the first made among equals), else nullptr.
  [[nodiscard]] static Camera* OnTop(const Engine& engine);
};

}  // namespace zorv
