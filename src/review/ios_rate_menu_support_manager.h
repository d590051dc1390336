#pragma once
// The waiting dialog shown while an iOS rate menu comes up: the game stays paused, a loading
// text shows for about 0.83 s of real time, then the OK text.
#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace zorv {

class Text;

class IOSRateMenuSupportManager : public Component {
 public:
  static constexpr double kCountdownRate = 1.2;  // timer seconds per real second

  Handle<Text> txt_Loading;
  Handle<Text> txt_Ok;
  float timer = 1.0f;  // seconds

  void okButtonCLicked();

 private:
  void OnStart() override;
  void OnUpdate() override;

  bool closed_ = false;  // OK pressed: the dialog goes at the end of the frame, the game resumes now
};

}  // namespace zorv
