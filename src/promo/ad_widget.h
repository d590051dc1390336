#pragma once
// The in-scene image widget: rotates through promoted apps (the manager's cards, or a list of
// its own) on a real-time cycle, skipping apps already installed. A widget with nothing to
// show hides; one whose apps are all installed removes itself.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/sequence.h"
#include "platform/world/ui.h"
#include "promo/cross_promo_creater.h"

namespace zorv {

struct CustomAdWidget {
  std::string adRender;  // sprite name
  std::string bundleId;
  std::string appId;
};

class AdWidget : public Component {
 public:
  bool isCustomWidget = false;
  std::vector<CustomAdWidget> customAds;
  static std::int32_t customWidetSequence;
  Handle<Image> renderImage;
  Handle<Button> clickableButton;
  Handle<GameObject> adLogo;
  Handle<Button> downloadButton;
  std::vector<CrossPromoCard> crossPromos;  // the manager's, taken at start
  std::string appId;                        // the app on show

  // Picks the next app; false when the widget has hidden or removed itself instead.
  bool CreateNewAdWidget();
  // Shows or hides the picture, the logo and the download button.
  void EnableDisbaleBanner(bool active);
  void DownloadButtonClicked();

  // Seconds of real time the cycle spends on each step.
  static constexpr double kChooseSeconds = 0.2;
  static constexpr double kButtonSeconds = 1.0;
  static constexpr double kShowSeconds = 60.0;

 private:
  void OnStart() override;
  Sequence Cycle();
};

}  // namespace zorv
