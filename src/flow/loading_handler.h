#pragma once
// The loading scene between menu and gameplay: waits (6 s on the first visit of a run,
// 9 s later, after an optional interstitial), then loads the target in the background.
#include "platform/engine/component.h"

namespace zorv {

class loadingHandler : public Component {
 public:
  static bool ShowAppOpenOnlyOnce;
  static constexpr double kFirstVisitSeconds = 6.0;
  static constexpr double kLaterVisitSeconds = 9.0;

 private:
  void OnEnable() override;
  void OnStart() override;
  Sequence WaitAndLoad();
};

}  // namespace zorv
