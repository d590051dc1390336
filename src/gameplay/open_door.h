#pragma once
// A door leaf that slides aside or swings on its hinge (its parent) when opened.
#include "flow/clip_sound_manager.h"
#include "platform/engine/component.h"

namespace zorv {

class OpenDoor : public Component {
 public:
  bool isOpenOnPrisonerCollide = true;  // cleared when a sliding door opens
  bool isDoorOpenInXpostion = true;     // swing about the hinge's forward (true) or backward axis
  bool isSlidingDoor = true;
  bool isDoorOpened = false;
  bool isOtherThenPlayer = false;  // the next swing is pushed by something other than the player: wide

  void OpenDoorAnimation(Handle<SoundManager> pSoundManager);

 private:
  void RequestSound(const Handle<SoundManager>& sounds, int id);
  Sequence Slide(Handle<SoundManager> sounds);
  Sequence Swing(Handle<SoundManager> sounds);
};

}  // namespace zorv
