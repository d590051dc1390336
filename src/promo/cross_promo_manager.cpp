/*
 * Opens promotion dialogs from a list of shared cards, one at a time. FetchCrossPromos adds cards
 * to the list; ShowCrossPromo takes the card at the shared index, instantiates the dialog and
 * hands it that card. CPObbject refers to the open dialog, and while it is set no other opens;
 * DestroyCrossPromotion, which the dialog's own close calls, clears it.
 */
#include "promo/cross_promo_manager.h"

#include <string>

#include "ads/ad_controller.h"
#include "analytics/zorv_analysis_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/process_statics.h"
#include "promo/cross_promotion_dialog.h"
#include "promo/rotation.h"

namespace zorv {

Handle<CrossPromoManager> CrossPromoManager::instance;
std::int32_t CrossPromoManager::seq_CrossPromo = 0;

namespace {
// The first callback puts both statics back to their starting values; the second describes them,
// as in "CrossPromoManager::instance empty, seq_CrossPromo 0".
const bool kStaticsRegistered = ProcessStatics::Register(
    [] {
      CrossPromoManager::instance.Reset();
      CrossPromoManager::seq_CrossPromo = 0;
    },
    [] {
      return std::string("CrossPromoManager::instance ") + (CrossPromoManager::instance.Raw() ? "set" : "empty") +
             ", seq_CrossPromo " + std::to_string(CrossPromoManager::seq_CrossPromo);
    });
}  // namespace

void CrossPromoManager::OnCreate() {
  // A copy brought by a later scene goes with its ad controller; the live one stays.
  if (instance && instance.Get() != this) return;
  instance = HandleAs<CrossPromoManager>();
  if (auto* ad = GetComponent<AdController>()) ad->crossPromoManager = HandleAs<CrossPromoHook>();
}

void CrossPromoManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

bool CrossPromoManager::ShowCrossPromo(bool isRewarded) {
  // Checked before anything moves: a refused call is not reported and costs no card its turn. The
  // rotation below also divides by the list's length, which must not be 0.
  if (CPObbject || crossPromos.empty()) return false;
  if (auto analytics = ZorvAnalysisManager::Instance)
    analytics->AdAnalysis(isRewarded ? "CP_REWARD" : "CP_INTERSTITIAL");

  const std::size_t index = IndexInRotation(seq_CrossPromo, crossPromos.size());
  // With 3 cards, a shared index of 7 shows card 1 and becomes 2. Advancing before the card is
  // checked lets the next call get past an empty entry.
  seq_CrossPromo = NextInRotation(seq_CrossPromo, crossPromos.size());
  const CrossPromoCard& card = crossPromos[index];
  if (!card) {
    log().Warning("cross promotion: no card at " + std::to_string(index));
    return false;
  }
  card->isRewarded = isRewarded;
  GameObject* parent = gameObject().Parent();
  if (auto ad = AdController::instance) parent = ad->gameObject().Parent();
  GameObject* dialog = engine().Instantiate(kCrossPromoDialogTemplate, parent);
  if (dialog == nullptr) return false;  // the engine logged the missing template
  // Stored before the component check, because DestroyCrossPromotion finds the dialog only through
  // this handle.
  CPObbject = dialog->GetHandle();
  // A rewarded dialog stands in for an ad shown for its request: it outlives the asking
  // screen's scene, and closing it pays that request all the same.
  if (isRewarded && dialog->Parent() == nullptr) engine().DontDestroyOnLoad(*dialog);
  auto* view = dialog->GetComponent<CrossPromotionDialog>();
  if (view == nullptr) {
    log().Error(std::string("cross promotion: ") + kCrossPromoDialogTemplate + " has no CrossPromotionDialog");
    DestroyCrossPromotion();
    return false;
  }
  view->SetCrossPromotion(card);
  return true;
}

void CrossPromoManager::DestroyCrossPromotion() {
  if (CPObbject) engine().Destroy(*CPObbject);
  CPObbject.Reset();
}

void CrossPromoManager::FetchCrossPromos() {
  for (const std::string& path : engine().resources().LoadAll(kCrossPromoCardsFolder)) {
    GameObject* copy = engine().Instantiate(path, &gameObject());
    if (copy == nullptr) continue;
    if (const auto* asset = copy->GetComponent<CrossPromoCardAsset>(); asset && asset->card)
      crossPromos.push_back(asset->card);
    else
      log().Warning("cross promotion: " + path + " holds no card");
    // The list shares ownership of the card, so it outlives the copy.
    engine().Destroy(*copy);
  }
}

}  // namespace zorv
