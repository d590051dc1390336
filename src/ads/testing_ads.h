#pragma once
// The ad test panel: buttons that request, show, hide and destroy every format and run the
// connectivity check, and a text widget that mirrors the engine log while the panel is on.
// Every button does nothing while no ad controller exists.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace zorv {

class Text;
namespace ZorvInternetAvailability {
enum class ConnectionResult : std::int32_t;
}

class TestingAds : public Component {
 public:
  static constexpr std::string_view kMirrorRule = "\n======================================\n";

  Handle<Text> debugText;  // may be empty
  Vec2 textSize;           // the text widget's size when the panel was last enabled; nothing reads it

  void ShowBanner();
  void HideBanner();
  void DestroyBanner();
  void ShowAdaptiveBanner();
  void HideAdaptiveBanner();
  void DestroyAdaptiveBanner();
  void ShowNativeBanner();
  void HideNativeBanner();
  void DestroyNativeBanner();
  void RequestStaticAd();
  void RequestInterstitilAd();
  void RequestRewardedAd();
  void RequestRewardedInterstitialAd();
  void ShowStaticAd();
  void ShowInterstitilAd();
  void ShowRewardedAd();
  void ShowRewardedInterstitialAd();
  void CheckInternet();
  void InternetCallback(ZorvInternetAvailability::ConnectionResult connectionResult);

 private:
  void OnEnable() override;
  void OnDisable() override;
  void Mirror(std::string_view message);

  std::size_t logListener_ = 0;  // 0: not listening
};

}  // namespace zorv
