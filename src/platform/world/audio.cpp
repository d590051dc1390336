/*
 * Derives playback from clock readings instead of advancing it: Play stores the start time, and
 * IsPlaying and Time compare it with the present. Nothing runs when a clip ends, so playing_ stays
 * true until Stop.
 */
#include "platform/world/audio.h"

#include <cmath>

#include "platform/engine/engine.h"

namespace zorv {

double AudioSource::Now() const { return gameObject().engine().clock().RealTime(); }

void AudioSource::Play() {
  if (!clip) return;
  playing_ = true;
  paused_ = false;
  startedAt_ = Now();
  ++playCount_;
  if (!channel.empty()) {
    EventBus& bus = engine().events();
    if (bus.HasListeners()) bus.Emit(channel, {{"clip", clip->name}, {"volume", static_cast<double>(volume)}});
  }
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
}

void AudioSource::Pause() {
  // A clip that has already run out cannot be paused.
  if (!IsPlaying()) return;
  paused_ = true;
  pausedAt_ = Now();
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  // Moves the start by the length of the pause: started at 10, paused at 12 and resumed at 15
  // gives 13, so Time still reads 2.
  startedAt_ += Now() - pausedAt_;
}

bool AudioSource::IsPlaying() const {
  if (!playing_ || paused_ || !clip || !IsActiveAndEnabled()) return false;
  return loop || Now() - startedAt_ < clip->length;
}

double AudioSource::Time() const {
  if (!playing_ || !clip) return 0;
  double t = (paused_ ? pausedAt_ : Now()) - startedAt_;
  if (loop && clip->length > 0) return std::fmod(t, clip->length);
  return t < clip->length ? t : clip->length;
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace zorv
