/*
 * Keeps a list of named clips and moves the running one forward each frame. Starting by name or by
 * position ends in PlayClip, which stops and rewinds the other clips and records the frame number.
 * OnUpdate skips that frame, then adds scaled frame time until the clip passes either end.
 */
#include "platform/world/animation.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/engine/engine.h"

namespace zorv {

AnimationState& Animation::AddClip(std::string name, float length) {
  if (AnimationState* s = Find(name)) {
    // Only the length changes here: a clip already running keeps its time, and if that now lies
    // past the new length, forward play ends at its next step.
    s->length = std::max(0.0f, length);
    return *s;
  }
  AnimationState state;
  state.name = std::move(name);
  state.length = std::max(0.0f, length);
  clips_.push_back(std::move(state));
  return clips_.back();
}

AnimationState* Animation::Find(std::string_view name) {
  for (auto& s : clips_)
    if (s.name == name) return &s;
  return nullptr;
}

const AnimationState* Animation::Find(std::string_view name) const {
  for (const auto& s : clips_)
    if (s.name == name) return &s;
  return nullptr;
}

int Animation::IndexOf(std::string_view name) const {
  const AnimationState* s = Find(name);
  // The clips sit contiguously in the vector, so the pointer difference is the index.
  return s ? static_cast<int>(s - clips_.data()) : -1;
}

bool Animation::Play(std::string_view name) {
  AnimationState* target = Find(name);
  if (!target) {
    log().Warning("Animation clip not found: " + std::string(name));
    return false;
  }
  PlayClip(*target);
  return true;
}

bool Animation::PlayAt(int index) {
  if (index < 0 || index >= static_cast<int>(clips_.size())) {
    log().Warning("Animation clip not found: #" + std::to_string(index));
    return false;
  }
  PlayClip(clips_[static_cast<std::size_t>(index)]);
  return true;
}

void Animation::PlayClip(AnimationState& target) {
  // The target is left out, so asking again for a running clip carries on from its current time
  // instead of rewinding it.
  for (auto& s : clips_)
    if (&s != &target && s.playing) {
      s.playing = false;
      s.time = 0;
    }
  // Brings a time set from outside into the clip's range. A backwards clip needs such a time:
  // started at 0, its first step already ends it.
  target.time = std::clamp(target.time, 0.0f, target.length);
  target.playing = true;
  playFrame_ = engine().clock().FrameCount();
}

bool Animation::IsPlaying() const {
  return std::any_of(clips_.begin(), clips_.end(), [](const AnimationState& s) { return s.playing; });
}

bool Animation::IsPlaying(std::string_view name) const {
  const AnimationState* s = Find(name);
  return s && s->playing;
}

void Animation::Stop() {
  for (auto& s : clips_) {
    s.playing = false;
    s.time = 0;
  }
}

void Animation::Stop(std::string_view name) {
  if (AnimationState* s = Find(name)) {
    s->playing = false;
    s->time = 0;
  }
}

void Animation::OnUpdate() {
  const Clock& clock = engine().clock();
  // A clip started this frame has not been seen yet: its first step is next frame's time.
  if (clock.FrameCount() == playFrame_) return;
  const float dt = static_cast<float>(clock.DeltaTime());
  for (auto& s : clips_) {
    if (!s.playing) continue;
    s.time += dt * s.speed;
    // With length 1, speed 2 and steps of 0.25 s, time goes 0.5, then 1.0, and the clip ends on
    // the second step. Speed 0 counts as forward.
    if ((s.speed >= 0 && s.time >= s.length) || (s.speed < 0 && s.time <= 0)) {
      s.playing = false;
      s.time = 0;
    }
  }
}

}  // namespace zorv
