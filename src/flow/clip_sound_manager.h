#pragma once
// Clip player of the alternative menu: fixed clips by number on one source.
#include "platform/engine/component.h"
#include "platform/world/audio.h"

namespace zorv {

class SoundManager : public Component {
 public:
  AudioClipRef levelSuccessSound, levelFailSound, RobotConvert, carAccident, womanshout, ambulanc, flySound, webthrow,
      buttonClickSound, menuMusic, gamePlayMusic;
  Handle<AudioSource> SoundAudioSource;
  Handle<AudioSource> SoundAudioSourceAnimal;

  void PlaySound(int pSoundID);
  // Stored requests only; nothing reads them back.
  void StopMusic();
  void StopSound();
  void StartSound();

 private:
  Sequence PlayAfter(double delay, AudioClipRef clip, bool loop, float volume);
};

}  // namespace zorv
