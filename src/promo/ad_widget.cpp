/*
 * Drives an app banner with a coroutine that starts with the widget and repeats until no app can
 * be chosen. Each pass picks an app and sets its picture, enables the clickable button, then shows
 * the banner and hides it again, about 61.2 seconds in all. The choice also stores the app id,
 * which the download click reads later, so a click acts on the latest choice.
 */
#include "promo/ad_widget.h"

#include "platform/engine/game_object.h"
#include "platform/engine/process_statics.h"
#include "promo/cross_promo_manager.h"
#include "promo/rotation.h"
#include "promo/widget_common.h"

namespace zorv {

std::int32_t AdWidget::customWidetSequence = 0;

namespace {
const bool kStaticsRegistered = ProcessStatics::Register(
    [] { AdWidget::customWidetSequence = 0; },
    [] { return "AdWidget::customWidetSequence " + std::to_string(AdWidget::customWidetSequence); });
}  // namespace

void AdWidget::OnStart() {
  // Taken once: without a manager at this moment the list stays empty, and a widget that is not
  // custom hides on its first pass.
  if (auto manager = CrossPromoManager::instance) crossPromos = manager->GetCrossPromotions();
  if (clickableButton) clickableButton->onClick.Add("DownloadButtonClicked", [this] { DownloadButtonClicked(); });
  StartSequence(Cycle());
}

Sequence AdWidget::Cycle() {
  for (;;) {
    if (!CreateNewAdWidget()) co_return;
    co_await WaitRealtime(kChooseSeconds);
    if (clickableButton) clickableButton->gameObject().SetActive(true);
    co_await WaitRealtime(kButtonSeconds);
    EnableDisbaleBanner(true);
    co_await WaitRealtime(kShowSeconds);
    EnableDisbaleBanner(false);
  }
}

bool AdWidget::CreateNewAdWidget() {
  const std::size_t length = isCustomWidget ? customAds.size() : crossPromos.size();
  if (length == 0) {
    HideEmptyWidget(*this);
    return false;
  }
  // Both counters are static, so widgets of one kind share a position instead of each keeping its
  // own.
  std::int32_t& seq = isCustomWidget ? customWidetSequence : CrossPromoManager::seq_CrossPromo;
  const auto packageAt = [this](std::size_t i) -> std::string {
    if (isCustomWidget) return customAds[i].bundleId;
    return crossPromos[i] ? crossPromos[i]->bundle_Id : std::string();
  };
  const auto chosen = ChooseNotInstalled(seq, length, packageAt, PackageInstalled);
  if (!chosen) {
    RemoveWidget(*this);
    return false;
  }
  std::string sprite;
  if (isCustomWidget) {
    appId = customAds[*chosen].bundleId;
    sprite = customAds[*chosen].adRender;
  } else if (const CrossPromoCard& card = crossPromos[*chosen]) {
    appId = card->bundle_Id;
    if (const auto& promo = card->sprite_Promo) sprite = promo->name;
  } else {
    appId.clear();
  }
  // Assigned even when empty, so a card without a promo picture does not keep the previous app's.
  if (renderImage) renderImage->sprite = sprite;
  return true;
}

void AdWidget::EnableDisbaleBanner(bool active) {
  if (renderImage) renderImage->gameObject().SetActive(active);
  if (adLogo) adLogo->SetActive(active);
  if (downloadButton) downloadButton->gameObject().SetActive(active);
}

void AdWidget::DownloadButtonClicked() { WidgetDownloadClicked(*this, appId); }

}  // namespace zorv
