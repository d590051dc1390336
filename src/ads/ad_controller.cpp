#include "ads/ad_controller.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/process_statics.h"

namespace zorv {

Handle<AdController> AdController::instance;

namespace {
const bool kStaticsRegistered = ProcessStatics::Register([] { AdController::instance.Reset(); }, [] {
  return std::string("AdController::instance ") + (AdController::instance.Raw() ? "set" : "empty");
});
}  // namespace

void AdController::OnCreate() {
  if (instance && instance.Get() != this) {
    // A copy brought by a later scene load removes itself.
    engine().Destroy(gameObject());
    return;
  }
  instance = HandleAs<AdController>();
  engine().DontDestroyOnLoad(gameObject());
}

void AdController::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

std::string_view AdTypeName(AdController::AdType type) noexcept {
  switch (type) {
    case AdController::AdType::STATIC: return "STATIC";
    case AdController::AdType::INTERSTITIAL: return "INTERSTITIAL";
    case AdController::AdType::REWARDED: return "REWARDED";
    case AdController::AdType::REWARDED_INTERSTITIAL: return "REWARDED_INTERSTITIAL";
    case AdController::AdType::OPEN_AD: return "OPEN_AD";
  }
  return "";
}

std::string_view BannerAdTypeName(AdController::BannerAdTypes type) noexcept {
  switch (type) {
    case AdController::BannerAdTypes::BANNER: return "BANNER";
    case AdController::BannerAdTypes::ADAPTIVE: return "ADAPTIVE";
    case AdController::BannerAdTypes::NATIVE: return "NATIVE";
  }
  return "";
}

}  // namespace zorv
