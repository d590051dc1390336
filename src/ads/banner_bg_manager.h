#pragma once
// The banner background manager: a framed panel with an "AD" label drawn on the overlay behind
// each banner format, sized by the ad controller as the SDK reports each banner (or to a default
// from the screen density when none can be requested), and the safe-area tracking the panel
// placement reads. It sits on the ad controller's object for the whole run.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/overlay.h"
#include "platform/services/ads_sdk.h"
#include "platform/services/device_info.h"
#include "platform/world/math.h"

namespace zorv {

enum class BannerAdTypes : std::int32_t;

struct BannerPositionValues {
  float posX = 0, posY = 0;      // top-left corner of the panel, overlay coordinates
  float labelX = 0, labelY = 0;  // top-left corner of the "AD" label
};

enum class SimDevice : std::int32_t { None = 0, iPhoneX = 1, iPhoneXsMax = 2, Pixel3XL_LSL = 3, Pixel3XL_LSR = 4 };

class BannerBgManager : public Component {
 public:
  // Sizes from the SDK's view (pixels); a view that reports 0 or less gets the default size.
  void SetDefaultBannerSize();
  void SetBannerSize(const BannerView& view);
  void DestroyBannerBG();
  void SetDefaultAdaptiveBannerSize();
  void SetAdaptivBannerSize(const BannerView& view);
  void DestroyAdaptiveBannerBG();
  void SetDefaultNativeSize();
  void SetNativeSize(const BannerView& view);
  void DestroyNativeG();

  [[nodiscard]] BannerPositionValues GetBannerPosition(AdPosition pos, const OverlayTexture& texture,
                                                       bool applySafeArea, BannerAdTypes type) const;

  // Scene-set look.
  Color BannerColor, adaptiveColor, nativeColor;
  Color bannerBorderColor, adaptiveBorderColor, nativeBorderColor;
  Color adLabelColor = Color::White();
  std::int32_t borderWidth = 3;
  std::int32_t label_Widht = 20, label_Height = 20;
  std::int32_t label_FontSize = 12;
  bool Logging = false;

  // State, readable by tests.
  Rect SafeAreaRect;
  OverlayTexture bannerTexture, adaptiveTexture, nativeTexture;
  bool showBannerBg = false, showAdaptiveBg = false, showNativeBg = false;
  float bannerWidht = 0, bannerHeight = 0;
  float adaptiveBannerWidht = 0, adaptiveBannerHeight = 0;
  float nativeWidht = 0, nativeHeight = 0;
  float defaultBannerWidht = 0, defaultBannerHeight = 0;
  float defaultAdaptiveWidht = 0, defaultAdaptiveHeight = 0;
  float defaultNativeWidht = 0, defaultNativeHeight = 0;
  BannerPositionValues bannerPos, adaptivePos, nativePos;

  // Safe-area tracking.
  static SimDevice Sim;
  Rect LastSafeArea;
  std::int32_t LastScreenWidth = 0, LastScreenHeight = 0;
  ScreenOrientation LastOrientation = ScreenOrientation::LandscapeLeft;
  bool ConformX = true, ConformY = true;
};

}  // namespace zorv
