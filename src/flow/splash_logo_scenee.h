#pragma once
// The logo splash: asks for a connectivity check and an app-open ad, then moves on.
#include "platform/engine/component.h"

namespace zorv {

class SplashLogoScenee : public Component {
 public:
  static constexpr double kSplashSeconds = 7.0;
  void ChangeScene();

 private:
  void OnStart() override;
};

}  // namespace zorv
