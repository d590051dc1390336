#pragma once
// Drag-to-turn preview of a character: dragging on this object turns the character.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/world/pointer.h"

namespace zorv {

class dragRotation : public Component, public DragHandler {
 public:
  Handle<GameObject> player;
  float speed = 10;
  Handle<GameObject> playerTransform;  // what is turned; taken from `player` when started

  void OnDrag(const DragEvent& event) override;
  // Re-reads the turned object after the previewed character changed.
  void ChangePlayer();

 private:
  void OnStart() override;
};

}  // namespace zorv
