#pragma once
// Keeps one music object alive across the first two scenes of the build.
#include "platform/engine/generic_singleton_class.h"

namespace zorv {

// Claims its instance when it starts, not when created, and survives only the first two
// scenes of the build.
class MusicManager : public GenericSingletonClass<MusicManager> {
 private:
  void OnCreate() override {}
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace zorv
