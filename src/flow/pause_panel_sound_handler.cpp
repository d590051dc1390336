/*
 * Silences the scene in two ways: one class pauses sources and remembers which were playing, the
 * other switches the components off. Both keep lists of handles from the moment of silencing, and
 * a source that is gone by the time sound returns is skipped.
 */
#include "flow/pause_panel_sound_handler.h"

#include "platform/engine/engine.h"

namespace zorv {

void PausePanelSoundHandler::TurnSoundOnOff(bool state) {
  if (!state) {
    for (AudioSource* s : engine().FindObjectsOfType<AudioSource>()) {
      AllAudioSources.push_back(s->HandleAs<AudioSource>());
      // Only sources playing at this moment go on the resume list, so one that was already paused
      // or stopped stays quiet when the panel closes.
      if (s->Enabled() && s->IsPlaying()) {
        EnabledAudioSources.push_back(s->HandleAs<AudioSource>());
        ++enabled;
      }
    }
    for (auto& h : EnabledAudioSources)
      if (AudioSource* s = h.Get()) s->Pause();
    return;
  }
  for (auto& h : EnabledAudioSources)
    if (AudioSource* s = h.Get()) s->UnPause();
  AllAudioSources.clear();
  EnabledAudioSources.clear();
  enabled = 0;
}

void PauseAudioDisabler::DisableAllAudioSources() {
  // Starting from an empty list keeps handles from an earlier call out of this one.
  sources.clear();
  for (AudioSource* s : engine().FindObjectsOfType<AudioSource>()) sources.push_back(s->HandleAs<AudioSource>());
  for (auto& h : sources)
    if (AudioSource* s = h.Get()) s->SetEnabled(false);
}

void PauseAudioDisabler::EnableAllAudioSources() {
  for (auto& h : sources)
    if (AudioSource* s = h.Get()) s->SetEnabled(true);
}

}  // namespace zorv
