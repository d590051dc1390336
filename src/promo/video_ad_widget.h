#pragma once
// The in-scene video widget: plays the clips of its own list in rotation, skipping apps already
// installed, each for its length in real time.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/sequence.h"
#include "platform/world/ui.h"
#include "platform/world/video_player.h"

namespace zorv {

struct CustomVideoWidget {
  VideoClip videoClip;
  std::string bundleId;
  std::string appId;
};

class VideoAdWidget : public Component {
 public:
  Handle<VideoPlayer> videoplayer;
  Handle<Button> clickableButton;
  Handle<GameObject> adAread;
  Handle<GameObject> videoArea;
  std::vector<CustomVideoWidget> customAds;
  static std::int32_t customWidetSequence;
  std::string appId;

  // Picks the next clip; false when the widget has hidden or removed itself instead.
  bool CreateNewVideo();
  // Shows or hides the ad area and the video area.
  void EnableDisbaleBanner(bool active);
  void DownloadButtonClicked();

  static constexpr double kButtonSeconds = 1.0;  // real time

 private:
  void OnStart() override;
  Sequence Cycle();
};

}  // namespace zorv
