/*
 * Starts a coroutine that waits briefly and ends, reporting nothing to the caller.
 */
#include "review/inapp_review_manager.h"

#include "platform/engine/sequence.h"

namespace zorv {

void InappReviewManager::showRateMenu() { StartSequence(requireRate()); }

Sequence InappReviewManager::requireRate() { co_await WaitRealtime(kReviewWait); }

}  // namespace zorv
