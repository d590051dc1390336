#pragma once
// The question a screen asks before a rewarded ad ("Watch a video for 500 coins?"). Accepting
// starts the rewarded flow; declining tells the asking screen at once that there is no reward,
// so its pending-reward flag never stays armed.
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/world/ui.h"

namespace zorv {

class RewardConfirmationPopup : public Component {
 public:
  // Shows the controller's question; may be empty.
  Handle<Text> questionText;

  void Accept();
  void Decline();

 private:
  void OnEnable() override;
};

}  // namespace zorv
