/*
 * Plays music and effects at each clip's own volume scaled by the player's setting, both settings
 * being read from the store at creation. An effect asked for by name becomes a clip, takes the
 * next source of the pool and starts a timed sequence that only sets flags. The update acts on
 * those flags, moving the music volume a small step per frame. The slider handlers write new
 * settings back to the store.
 */
#include "flow/sound_manager.h"

#include <algorithm>
#include <string>

#include "flow/menu_controller.h"
#include "flow/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"

namespace zorv {

namespace {
// Source volumes live in [0, 1], as on the device.
void SetVolume(AudioSource& s, float v) { s.volume = std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void soundManager::OnCreate() {
  // A copy brought by a later scene removes itself; its set-up below still runs.
  ClaimInstance();
  effectSources.clear();
  for (int i = 0; i < kEffectSourceCount; ++i) {
    GameObject& child = engine().CreateObject("EffectSource_0" + std::to_string(i), &gameObject());
    auto& src = child.AddComponent<AudioSource>();
    src.loop = false;
    src.playOnAwake = false;
    src.channel = "effect";
    src.Stop();
    effectSources.push_back(src.HandleAs<AudioSource>());
  }
  ProgressStore& store = engine().store();
  defaultMusicVolume = store.GetFloat(keys::kMusicVolume, 1.0f);
  defaultvolume = store.GetFloat(keys::kGameVolume, 1.0f);
}

void soundManager::OnDestroy() { ReleaseInstance(); }

// Entries sharing a name each play one random clip of their own; an entry without clips is passed
// over but still counts as found, so nothing is logged for it.
void soundManager::playEffectSound(const std::string& name) {
  bool found = false;
  for (std::size_t i = 0; i < effectClips.size(); ++i) {
    const EffectEntry& entry = effectClips[i];
    if (entry.name != name) continue;
    found = true;
    if (entry.clips.empty()) continue;
    int pick = engine().random().Range(0, static_cast<int>(entry.clips.size()));
    AudioClipRef clip = entry.clips[static_cast<std::size_t>(pick)];
    playEffectSound(clip, effectClips[i].maxVolum);
  }
  if (!found) log().Info("no sfx found with name: " + name);
}

void soundManager::playEffectSound(const AudioClipRef& clip, float volume) {
  if (effectSourceNumber < 0 || effectSourceNumber >= static_cast<int>(effectSources.size())) effectSourceNumber = 0;
  if (!effectSources.empty()) {
    if (AudioSource* src = effectSources[static_cast<std::size_t>(effectSourceNumber)].Get()) {
      src->Stop();
      SetVolume(*src, defaultvolume * volume);
      src->clip = clip;
      src->loop = false;
      src->Play();
    }
  }
  if (clip) setMusicSourceIntensity(static_cast<float>(clip->length));
  // Sources are taken in turn, 0 to 4 and back to 0, so a sixth effect in a row cuts off the first
  // if it is still playing.
  effectSourceNumber = (effectSourceNumber + 1) % kEffectSourceCount;
}

void soundManager::playMusicSound(const AudioClipRef& clip, float volume) {
  AudioSource* src = musicSource.Get();
  if (!src) return;
  src->Stop();
  src->clip = clip;
  musicVolumeCurrentClip = volume;
  // defaultMusicVolume keeps the player's setting; replacing it here would make the music
  // quieter with every track whose clip volume is below 1.
  SetVolume(*src, defaultMusicVolume * volume);
  src->Play();
}

void soundManager::stopMusicSound() {
  if (AudioSource* src = musicSource.Get()) src->Stop();
}

// Waits started by these effects keep running, so soundIntensityUp is still set at its planned
// time.
void soundManager::StopAllSoundEffects() {
  for (auto& h : effectSources)
    if (AudioSource* src = h.Get()) src->Stop();
}

void soundManager::setMusicSourceIntensity(float time) {
  if (gameObject().ActiveInHierarchy()) StartSequence(setMusicSourceIntensityWait(time));
}

Sequence soundManager::setMusicSourceIntensityWait(float time) {
  soundIntensityDown = true;
  co_await Wait(time);
  soundIntensityUp = true;
}

void soundManager::OnUpdate() {
  // At a setting this low the volume must stay put: a raise adds 0.03 before it checks its target,
  // which would make muted music audible.
  if (engine().store().GetFloat(keys::kMusicVolume, 1.0f) <= 0.03f) return;
  AudioSource* src = musicSource.Get();
  if (soundIntensityUp) {
    if (src) SetVolume(*src, src->volume + 0.03f);
    // With a setting of 0.8 and a clip volume of 0.5 the raise ends at about 0.4; a missing source
    // ends it at once.
    if (!src || src->volume >= defaultMusicVolume * musicVolumeCurrentClip) soundIntensityUp = false;
  } else if (soundIntensityDown) {
    if (src) SetVolume(*src, src->volume - 0.05f);
    if (!src || src->volume <= musicVolumeLowIntensity) soundIntensityDown = false;
  }
}

// Effects already playing keep their volume; the new setting counts from the next one played.
void soundManager::OnVolumeChange() {
  auto* menu = engine().FindObjectOfType<MenuController>();
  if (!menu || !menu->volumeSlider) return;
  engine().store().SetFloat(keys::kGameVolume, menu->volumeSlider->Value());
  defaultvolume = engine().store().GetFloat(keys::kGameVolume, 1.0f);
}

void soundManager::OnMusicVolumeChange() {
  auto* menu = engine().FindObjectOfType<MenuController>();
  if (!menu || !menu->musicSlider) return;
  float v = menu->musicSlider->Value();
  engine().store().SetFloat(keys::kMusicVolume, v);
  defaultMusicVolume = v;
  if (AudioSource* src = musicSource.Get()) SetVolume(*src, v * musicVolumeCurrentClip);
}

}  // namespace zorv
