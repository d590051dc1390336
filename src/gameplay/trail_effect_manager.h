#pragma once
// Makes a trail pulse: its length shrinks and grows in steps of 0.05 s, one step every 0.1 s.
#include "platform/engine/component.h"
#include "platform/world/effects.h"

namespace zorv {

class TrailEffectManager : public Component {
 public:
  Handle<TrailRenderer> trailRender;
  bool isMoveUp = false;

 private:
  void OnStart() override;
  Sequence Pulse();
  void Step();
};

}  // namespace zorv
