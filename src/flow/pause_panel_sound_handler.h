#pragma once
// Pauses exactly the sources that were playing when the pause panel opened.
#include <vector>

#include "platform/engine/component.h"
#include "platform/world/audio.h"

namespace zorv {

class PausePanelSoundHandler : public Component {
 public:
  std::vector<Handle<AudioSource>> AllAudioSources;
  std::vector<Handle<AudioSource>> EnabledAudioSources;
  int enabled = 0;

  // false pauses, true resumes.
  void TurnSoundOnOff(bool state);
};

class PauseAudioDisabler : public Component {
 public:
  std::vector<Handle<AudioSource>> sources;

  void DisableAllAudioSources();
  void EnableAllAudioSources();
};

}  // namespace zorv
