/*
 * Maps a clip number to a clip, delay, loop flag and volume, then plays it on the one shared
 * source. PlaySound chooses the row and PlayAfter waits and starts it, so a later start replaces
 * whatever the source holds. The stop and start requests only write and flush a stored value and
 * do not touch the source.
 */
#include "flow/clip_sound_manager.h"

#include "flow/constant.h"
#include "flow/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"

namespace zorv {

void SoundManager::PlaySound(int pSoundID) {
  if (Constant::GetSoundStatus()) return;
  struct Row {
    AudioClipRef clip;
    double delay;
    bool loop;
    float volume;
  };
  Row row;
  switch (pSoundID) {
    case 0: row = {buttonClickSound, 0, false, 0.5f}; break;
    case 1: row = {levelSuccessSound, 0, true, 0.9f}; break;
    case 2: row = {levelFailSound, 0, false, 0.9f}; break;
    case 3:
      if (AudioSource* s = SoundAudioSource.Get()) s->Stop();
      return;
    case 4: row = {RobotConvert, 0, false, 0.5f}; break;
    case 5: row = {carAccident, 9, false, 0.5f}; break;
    case 6: row = {womanshout, 10, false, 0.5f}; break;
    case 7: row = {ambulanc, 10, false, 0.5f}; break;
    case 8: row = {flySound, 0, false, 0.5f}; break;
    case 9: row = {webthrow, 0, false, 1.0f}; break;
    default: return;
  }
  // Number 3 has already returned above, so stopping works from an inactive object too.
  if (!gameObject().ActiveInHierarchy()) return;
  StartSequence(PlayAfter(row.delay, row.clip, row.loop, row.volume));
}

Sequence SoundManager::PlayAfter(double delay, AudioClipRef clip, bool loop, float volume) {
  co_await Wait(delay);
  // Looked up after the wait, since the source may be gone by then. Number 5 followed by 0 plays
  // the click first, and the delayed clip takes the source over when its 9 are up.
  AudioSource* s = SoundAudioSource.Get();
  if (!s) co_return;
  s->clip = clip;
  s->loop = loop;
  s->volume = volume;
  s->Play();
}

void SoundManager::StopMusic() {
  engine().store().SetInt(keys::kMusicStatus, 1);
  engine().store().Flush();
}

void SoundManager::StopSound() {
  engine().store().SetInt(keys::kSoundStatus, 1);
  engine().store().Flush();
}

void SoundManager::StartSound() {
  engine().store().SetInt(keys::kSoundStatus, 0);
  engine().store().Flush();
}

}  // namespace zorv
