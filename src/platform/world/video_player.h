#pragma once
// An in-scene video player: plays one clip from its start for the clip's length in real time
// (headless runs have no pictures; the length is what the game waits on).
#include <string>

#include "platform/engine/component.h"

namespace zorv {

struct VideoClip {
  std::string name;
  double seconds = 0;
};

class VideoPlayer : public Component {
 public:
  VideoClip clip;

  void Play();
  void Stop() noexcept { playing_ = false; }
  [[nodiscard]] bool IsPlaying() const;

 private:
  bool playing_ = false;
  double startedAt_ = 0;
};

}  // namespace zorv
