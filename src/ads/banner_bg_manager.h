#pragma once
// The banner background manager: a framed panel with an "AD" label drawn on the overlay behind
// each banner format, sized by the ad controller as the SDK reports each banner (or to a default
// from the screen density when none can be requested), and the safe-area tracking the panel
// placement reads. It sits on the ad controller's object for the whole run.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"
#include "platform/services/ads_sdk.h"
#include "platform/services/device_info.h"
#include "platform/world/device_safe_area.h"
#include "platform/world/overlay.h"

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

  // Scene-set: where the safe area comes from (empty: straight from the device) and the look.
  Handle<DeviceSafeArea> ScreenSafeArea;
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

  // Safe-area tracking. A simulated device stands in for the real safe area only while
  // DevelopmentEnvironment is set (a desk build, never a phone).
  static SimDevice Sim;
  static bool DevelopmentEnvironment;
  // x, y, width, height as fractions of the screen: portrait first, landscape second.
  static constexpr Rect NSA_iPhoneX[2] = {{0.0f, 0.04187192f, 1.0f, 0.9039409f},
                                          {0.054187194f, 0.056f, 0.89162564f, 0.944f}};
  static constexpr Rect NSA_iPhoneXsMax[2] = {{0.0f, 0.03794643f, 1.0f, 0.9129464f},
                                              {0.04910714f, 0.050724637f, 0.90178573f, 0.9492754f}};
  static constexpr Rect NSA_Pixel3XL_LSL[2] = {{0.0f, 0.0f, 1.0f, 0.94222975f}, {0.0f, 0.0f, 0.94222975f, 1.0f}};
  static constexpr Rect NSA_Pixel3XL_LSR[2] = {{0.0f, 0.0f, 1.0f, 0.94222975f}, {0.05777027f, 0.0f, 0.94222975f, 1.0f}};
  Rect LastSafeArea;
  std::int32_t LastScreenWidth = 0, LastScreenHeight = 0;
  ScreenOrientation LastOrientation = ScreenOrientation::LandscapeLeft;
  bool ConformX = true, ConformY = true;

 private:
  void OnCreate() override;
  void OnUpdate() override;
  void OnOverlay() override;

  // A built panel's texture and size, as last seen: the texture answers those through the
  // overlay's records, which a frame would otherwise ask several times per panel.
  struct SeenPanel {
    std::uint64_t texture = 0;  // 0: none
    int width = 0, height = 0;
  };
  // Whether the texture lives, with `seen` brought up to it.
  static bool Live(const OverlayTexture& texture, SeenPanel& seen);

  // The safe area a frame works with: the simulated device's when one is on, else the
  // referenced component's, else the device's (on a screen of that size).
  [[nodiscard]] Rect ReadSafeArea(int screenWidth, int screenHeight) const;
  void Refresh();
  void ApplySafeArea(const Rect& r);

  // A panel image of the texture's size: filled, then framed. The adaptive one is framed by a
  // single pixel at its ends, since it always spans the screen.
  void PaintPanel(OverlayTexture& texture, const Color& fill, const Color& border, bool thinEnds) const;
  void DrawPanel(const OverlayTexture& texture, const Rect& rect, const BannerPositionValues& pos, float shiftX);

  SeenPanel bannerSeen_, adaptiveSeen_, nativeSeen_;
};

}  // namespace zorv
