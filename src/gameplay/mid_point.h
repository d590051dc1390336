#pragma once
// Edge marker of a map point: stands Distance units from the player on the way to the point
// and gives way to the point's own icon once the player is that close.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/world/effects.h"

namespace zorv {

class MidPoint : public Component {
 public:
  Handle<GameObject> Player;             // set by the map point, else found by the "Player" tag
  Handle<GameObject> MapPoint;           // set by the map point
  float Distance = 250.0f;               // world units
  Handle<SpriteRenderer> Image;          // its own, taken when started
  Handle<SpriteRenderer> MapPointImage;  // the map point's, taken when started

 private:
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace zorv
