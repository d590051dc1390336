#pragma once
// Frame-rate display: the average rate over each window, written to a label.
#include "platform/engine/component.h"
#include "platform/world/ui.h"

namespace zorv {

class FPSCS : public Component {
 public:
  Handle<Text> FPSText;
  float updateInterval = 0.5f;  // seconds per averaging window
  float accum = 0;              // sum of the frame rates of the window
  int frames = 0;
  float timeleft = 0;

 private:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace zorv
