#pragma once
// Keeps one music object alive across the first two scenes of the build.
#include "platform/engine/component.h"

namespace zorv {

class MusicManager : public Component {
 public:
  static Handle<MusicManager> instance;

 private:
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace zorv
