#pragma once
// Shows the selected character of a scene's character set and hides the others.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class PlayerSelector : public Component {
 public:
  std::vector<Handle<GameObject>> characters;

 private:
  void OnCreate() override;
};

}  // namespace zorv
