#pragma once
// The rewarded flow's scene content, for the scene that holds the controller: the confirmation
// panel (question, accept and decline buttons), the countdown panel, and the two notice
// templates. Both panels start hidden.
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"

namespace zorv {

class AdController;

// Makes the panels under `parent` and hands them to `ad`, with the notice template names.
void BuildRewardedPanels(AdController& ad, GameObject& parent);
// "internetNotAvailable" and "rewardedAdNotAvailable".
void RegisterRewardedNoticeTemplates(Resources& resources);

}  // namespace zorv
