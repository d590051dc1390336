#pragma once
// Stand-in for the character kit's follow camera: late each frame it sits `distance` behind
// and `height` above its target, turned about the target by its look angles, and looks at
// the point `height` above the target.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

namespace zorv {

class Transform;

// Puts a camera `distance` behind and `height` above a target, looking along the two angles.
void PlaceBehind(Transform& camera, const Transform& target, float height, float distance, float verticalAngle,
                 float horizontalAngle);

class FollowCamera final : public Component {
 public:
  Handle<GameObject> target;
  float distance = 4.0f;
  float height = 1.5f;
  // Degrees about the world up axis; 0 looks along the world forward (+z). This is what the
  // horizontal look input drives, and what level scripts may write directly.
  float horizontalAngle = 0.0f;
  float verticalAngle = 10.0f;  // degrees above the horizon
  float minVerticalAngle = -30.0f;
  float maxVerticalAngle = 60.0f;
  float lookSensitivity = 1.0f;  // degrees per unit of look input

  // The camera's look input (a drag or a stick): turns the look angles.
  void AddLookInput(float horizontal, float vertical);

 private:
  void OnLateUpdate() override;
};

}  // namespace zorv
