/*
 * Gives the promotion widgets their shared steps: handling a click, and leaving the scene when
 * nothing is left to show, by deactivating for an empty list or destroying the object when every
 * app is installed.
 */
#include "promo/widget_common.h"

#include "ad_policy/ad_constants.h"
#include "analytics/zorv_analysis_manager.h"
#include "platform/engine/engine.h"
#include "promo/store_page.h"

namespace zorv {

void WidgetDownloadClicked(Component& widget, const std::string& appId) {
  if (auto analytics = ZorvAnalysisManager::Instance) analytics->AdAnalysis("CP_WIDGET");
  // Comes after the report, so a click whose id is refused is still reported.
  OpenStorePage(widget.engine(), appId);
}

void HideEmptyWidget(Component& widget) {
  widget.log().Warning("cross promotion: " + widget.gameObject().Name() + " has no apps to show");
  widget.gameObject().SetActive(false);
}

void RemoveWidget(Component& widget) {
  widget.log().Info("cross promotion: every app of " + widget.gameObject().Name() + " is installed");
  widget.engine().Destroy(widget.gameObject());
}

bool PackageInstalled(const std::string& package) { return AdConstants::IsCurrentPackageAvailable(package); }

}  // namespace zorv
