#pragma once
// Legacy clip animation: an object's named clips, each with its own length, speed and time.
// A playing clip's time advances by frame time x speed; a negative speed plays it backwards
// down to 0. A clip that runs out stops and rewinds to 0, so playing it again starts it over.
// Only one clip plays at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"

namespace zorv {

struct AnimationState {
  std::string name;
  float length = 1.0f;  // seconds
  float speed = 1.0f;
  float time = 0.0f;  // seconds into the clip
  bool playing = false;
};

class Animation : public Component {
 public:
  // Adds a clip, or returns the one of that name (with its length updated). The reference
  // holds until the next AddClip.
  AnimationState& AddClip(std::string name, float length);
  [[nodiscard]] AnimationState* Find(std::string_view name);
  [[nodiscard]] const AnimationState* Find(std::string_view name) const;
  // Position of a clip in Clips(), -1 for an unknown name. Clips are never removed, so a
  // position found once names the same clip for the life of the component.
  [[nodiscard]] int IndexOf(std::string_view name) const;

  // Stops the other clips and plays this one from its time; false for an unknown name.
  // Time moves from the next frame on.
  bool Play(std::string_view name);
  // Headless there is no pose to blend: a cross-fade plays the clip as Play does and keeps
  // the fade length for whoever wants to see it.
  bool CrossFade(std::string_view name, float fadeLength = 0.3f) {
    lastFadeLength = fadeLength;
    return Play(name);
  }
  float lastFadeLength = 0.0f;
  [[nodiscard]] bool IsPlaying() const;
  [[nodiscard]] bool IsPlaying(std::string_view name) const;
  // The same, for a clip by its position (IndexOf), without comparing names each frame.
  bool PlayAt(int index);
  [[nodiscard]] bool IsPlayingAt(int index) const noexcept {
    return index >= 0 && index < static_cast<int>(clips_.size()) && clips_[static_cast<std::size_t>(index)].playing;
  }
  // Stops every clip and rewinds it.
  void Stop();
  void Stop(std::string_view name);

  [[nodiscard]] const std::vector<AnimationState>& Clips() const noexcept { return clips_; }

 private:
  void OnUpdate() override;
  void PlayClip(AnimationState& target);

  std::vector<AnimationState> clips_;
  std::uint64_t playFrame_ = 0;
};

}  // namespace zorv
