#pragma once
// The main menu: modes, levels, characters, settings and the trip to gameplay.
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/world/ui.h"

namespace zorv {

class MenuController : public Component {
 public:
  Handle<Slider> volumeSlider;
  Handle<Slider> musicSlider;

  // Starts the trip to gameplay with the stored level, through the loading scene.
  void gotoGamePlay();
  void OnVolumeChange();
  void OnMusicVolumeChange();

 private:
  Sequence GoToGameplayAfterFrame();
};

}  // namespace zorv
