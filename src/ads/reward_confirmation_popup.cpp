/*
 * Fetches the controller's question whenever the popup is enabled, and passes the player's answer
 * back to the controller.
 */
#include "ads/reward_confirmation_popup.h"

#include "ads/ad_controller.h"
#include "platform/engine/game_object.h"

namespace zorv {

void RewardConfirmationPopup::OnEnable() {
  if (auto ad = AdController::instance; ad && questionText) questionText->text = ad->RewardConfirmationText;
}

void RewardConfirmationPopup::Accept() {
  // Hidden first, so the panel is already inactive when the controller acts on the answer.
  gameObject().SetActive(false);
  if (auto ad = AdController::instance) ad->ShowRewardedAdWithOrWithoutConfirmatation(false);
}

void RewardConfirmationPopup::Decline() {
  gameObject().SetActive(false);
  if (auto ad = AdController::instance) ad->DeclineRewardConfirmation();
}

}  // namespace zorv
