#include "review/native_android_rate_dialog_listener.h"

#include <charconv>
#include <string>
#include <system_error>

#include "ad_policy/ad_constants.h"
#include "ads/ad_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/services/device_info.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {

constexpr std::int32_t kHighestLowRating = 2;  // above this: four or five stars

[[nodiscard]] std::string ProductName(Engine& e) {
  if (const DeviceInfo* device = e.services().Find<DeviceInfo>()) return device->ProductName();
  return e.application().ProductName();
}

}  // namespace

void NativeAndroidRateDialogListener::OnStart() {
  Clock& clock = engine().clock();
  timeScaleOnOpen_ = clock.TimeScale();
  clock.SetTimeScale(0);
  paused_ = true;
  if (rateButton) rateButton->interactable = false;
  if (title) title->text = "Enjoying " + ProductName(engine());
}

void NativeAndroidRateDialogListener::starsClicked(GameObject& starIndex) {
  const std::string& name = starIndex.Name();
  std::int32_t tapped = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), tapped);
  if (error != std::errc() || end != name.data() + name.size() || tapped < 0) {
    log().Warning("Rate dialog: star object \"" + name + "\" is not a star position");
    return;
  }
  index = tapped;
  for (std::size_t i = 0; i < stars.size(); ++i)
    if (stars[i]) stars[i]->sprite = static_cast<std::int64_t>(i) <= index ? activeStar : passiveStar;
  if (rateButton) rateButton->interactable = true;
  if (index > kHighestLowRating && finalPanel) finalPanel->SetActive(true);
}

void NativeAndroidRateDialogListener::rateInStoreClicked() {
  if (index > kHighestLowRating) {
    if (auto ad = AdController::instance; ad && ad->iapInstance) ad->iapInstance->showRateMenu();
    AdConstants::userHasRatedApp();
  }
  laterBtnClicked();
}

void NativeAndroidRateDialogListener::laterBtnClicked() {
  RestoreTimeScale();
  engine().Destroy(gameObject());
}

// Gone with its scene, not by a control: the game must not stay paused.
void NativeAndroidRateDialogListener::OnDestroy() { RestoreTimeScale(); }

void NativeAndroidRateDialogListener::RestoreTimeScale() {
  if (!paused_) return;
  paused_ = false;
  // A time scale set by someone else since (a scene change, the pause button, a second
  // dialog closing first) is the one that counts.
  Clock& clock = engine().clock();
  if (clock.TimeScale() == 0) clock.SetTimeScale(timeScaleOnOpen_);
}

}  // namespace zorv
