#pragma once
// Audio clips and sources. A clip plays for its length in real time and then stops by
// itself unless the source loops. Nothing is heard in headless runs; plays are reported
// on the event bus under the source's channel ("music", "effect") when it has one.
#include <memory>
#include <string>

#include "platform/engine/component.h"

namespace zorv {

struct AudioClip {
  std::string name;
  double length = 1.0;  // seconds
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

[[nodiscard]] inline AudioClipRef MakeClip(std::string name, double length) {
  return std::make_shared<const AudioClip>(AudioClip{std::move(name), length});
}

class AudioSource : public Component {
 public:
  AudioClipRef clip;
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  std::string channel;  // reported with each play; empty reports nothing

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  [[nodiscard]] bool IsPlaying() const;
  [[nodiscard]] bool IsPaused() const noexcept { return paused_; }
  // Seconds into the clip.
  [[nodiscard]] double Time() const;
  [[nodiscard]] int PlayCount() const noexcept { return playCount_; }

 private:
  void OnEnable() override;
  void OnDisable() override;
  [[nodiscard]] double Now() const;

  bool playing_ = false;
  bool paused_ = false;
  double startedAt_ = 0;  // real time the clip (re)started, adjusted for pauses
  double pausedAt_ = 0;
  int playCount_ = 0;
};

}  // namespace zorv
