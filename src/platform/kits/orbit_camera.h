#pragma once
// Stand-in for the kit's orbit camera: it follows one of several characters, the one at
// `targetIndex` in `characters` (the game sets the index from the character it plays).
// Late each frame it sits `distance` behind and `height` above that character, turned by its
// look angles. An index outside the list, or a missing character, leaves the camera still.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

namespace zorv {

class OrbitCamera final : public Component {
 public:
  std::vector<Handle<GameObject>> characters;
  int targetIndex = 0;
  float distance = 6.0f;
  float height = 2.0f;
  float horizontalAngle = 0.0f;  // degrees about the world up axis
  float verticalAngle = 15.0f;   // degrees above the horizon
  float lookSensitivity = 1.0f;

  void AddLookInput(float horizontal, float vertical);
  // The character followed now, or nullptr. For use at once.
  [[nodiscard]] GameObject* Target() const;

 private:
  void OnLateUpdate() override;
};

}  // namespace zorv
