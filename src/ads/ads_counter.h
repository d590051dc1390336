#pragma once
// The short countdown in front of a static interstitial or an interstitial. It counts in real
// time, since the HUD pauses the game (time scale 0.0001) before it asks; then it lets the
// controller show the ad and hides itself.
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/world/ui.h"

namespace zorv {

// A countdown of whole seconds in real time, shown in `counterText`; what follows is the
// derived panel's.
class RealtimeCountdown : public Component {
 public:
  double seconds = 2.0;  // real time
  // The seconds left, whole; may be empty.
  Handle<Text> counterText;

 protected:
  virtual void OnCountEnd() = 0;

 private:
  void OnEnable() override;
  Sequence CountDown();
};

class AdsCounter : public RealtimeCountdown {
 private:
  void OnCountEnd() override;
};

// The "AdsLoadingUI" overlay: a moment of "loading" in real time, then the controller shows
// the format it was asked for last.
class AdsLoadingOverlay : public Component {
 public:
  double seconds = 1.0;  // real time

 private:
  void OnEnable() override;
  Sequence Hold();
};

class Resources;

// Registers the "AdsLoadingUI" template (an object carrying the overlay).
void RegisterAdsLoadingUITemplate(Resources& resources);

}  // namespace zorv
