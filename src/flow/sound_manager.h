#pragma once
// The one persistent audio manager: music, a pool of five effect sources, named effects and
// the two volume settings. While an effect plays, the music is lowered and raised again.
#include <string>
#include <vector>

#include "platform/engine/generic_singleton_class.h"
#include "platform/engine/handle.h"
#include "platform/world/audio.h"
#include "platform/world/ui.h"

namespace zorv {

struct MusicSet {
  std::vector<AudioClipRef> clips;
  float maxVolum = 1.0f;
};

struct EffectEntry {
  std::string name;
  std::vector<AudioClipRef> clips;
  float maxVolum = 1.0f;
};

class soundManager : public GenericSingletonClass<soundManager> {
 public:
  static constexpr int kEffectSourceCount = 5;

  Handle<Slider> volumeSlider;
  Handle<Slider> musicSlider;
  std::vector<MusicSet> backgroundMusicClips;
  std::vector<EffectEntry> effectClips;
  Handle<AudioSource> musicSource;
  std::vector<Handle<AudioSource>> effectSources;
  float defaultMusicVolume = 1.0f;
  float defaultvolume = 1.0f;
  float musicVolumeLowIntensity = 0.2f;
  int effectSourceNumber = 0;
  float musicVolumeCurrentClip = 0.0f;
  bool soundIntensityUp = false;
  bool soundIntensityDown = false;

  void playEffectSound(const std::string& name);
  void playEffectSound(const AudioClipRef& clip, float volume);
  void playMusicSound(const AudioClipRef& clip, float volume);
  void stopMusicSound();
  void StopAllSoundEffects();
  void setMusicSourceIntensity(float time);
  void OnVolumeChange();
  void OnMusicVolumeChange();

 private:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;
  Sequence setMusicSourceIntensityWait(float time);
};

}  // namespace zorv
