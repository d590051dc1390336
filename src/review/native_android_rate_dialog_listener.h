#pragma once
// The five-star rate dialog. It pauses the game while open; a rating of four or five stars
// asks for the in-app review and marks the game as rated, so the prompt never comes again.
// Closing gives back the time scale it found when it opened, unless another has been set since.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace zorv {

class Button;
class Image;
class Text;

class NativeAndroidRateDialogListener : public Component {
 public:
  // Star sprites for unselected and selected stars.
  std::string passiveStar;
  std::string activeStar;
  Handle<Text> title;
  // Left to right; each star's object is named by its position, "0" to "4".
  std::vector<Handle<Image>> stars;
  Handle<GameObject> finalPanel;  // invites the store review
  Handle<Button> rateButton;
  Handle<Button> exitButton;
  std::int32_t index = 1;  // the selected star, from 0

  // `starIndex` is the tapped star's object; its name is its position.
  void starsClicked(GameObject& starIndex);
  void rateInStoreClicked();
  void laterBtnClicked();

  // The time scale found when the dialog opened, given back on close.
  [[nodiscard]] double TimeScaleOnOpen() const noexcept { return timeScaleOnOpen_; }

 private:
  void OnStart() override;
  void OnDestroy() override;
  void RestoreTimeScale();

  double timeScaleOnOpen_ = 1.0;
  bool paused_ = false;  // the dialog holds the game at time scale 0
};

}  // namespace zorv
