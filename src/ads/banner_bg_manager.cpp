// The sizes the ad controller reports. Drawing the panels and tracking the safe area are not
// built yet: nothing is drawn and every placement reads zero.
#include "ads/banner_bg_manager.h"

#include "ads/ad_controller.h"
#include "platform/engine/engine.h"

namespace zorv {

SimDevice BannerBgManager::Sim = SimDevice::None;

namespace {

ScreenProfile CurrentScreen(const Component& component) {
  if (const auto* device = component.engine().services().Find<DeviceInfo>()) return device->Screen();
  return {};
}

bool SmartBanner() {
  const AdController* ad = AdController::instance.Get();
  return ad != nullptr && ad->HasSmartbanner;
}

}  // namespace

void BannerBgManager::SetDefaultBannerSize() {
  const ScreenProfile screen = CurrentScreen(*this);
  defaultBannerWidht = SmartBanner() ? static_cast<float>(screen.width) : screen.dpi * 290 / 160;
  defaultBannerHeight = screen.dpi * 30 / 160;
  bannerWidht = defaultBannerWidht;
  bannerHeight = defaultBannerHeight;
}

void BannerBgManager::SetBannerSize(const BannerView& view) {
  bannerTexture.Reset();
  bannerWidht = view.GetWidthInPixels();
  bannerHeight = view.GetHeightInPixels();
  if (bannerWidht <= 0 || bannerHeight <= 0) SetDefaultBannerSize();
}

void BannerBgManager::DestroyBannerBG() {
  bannerTexture.Reset();
  bannerWidht = bannerHeight = 0;
}

void BannerBgManager::SetDefaultAdaptiveBannerSize() {
  const ScreenProfile screen = CurrentScreen(*this);
  defaultAdaptiveWidht = static_cast<float>(screen.width);
  defaultAdaptiveHeight = screen.dpi * 20 / 160;
  adaptiveBannerWidht = defaultAdaptiveWidht;
  adaptiveBannerHeight = defaultAdaptiveHeight;
}

void BannerBgManager::SetAdaptivBannerSize(const BannerView& view) {
  adaptiveTexture.Reset();
  adaptiveBannerWidht = view.GetWidthInPixels();
  adaptiveBannerHeight = view.GetHeightInPixels();
  if (adaptiveBannerWidht <= 0 || adaptiveBannerHeight <= 0) SetDefaultAdaptiveBannerSize();
}

void BannerBgManager::DestroyAdaptiveBannerBG() {
  adaptiveTexture.Reset();
  adaptiveBannerWidht = adaptiveBannerHeight = 0;
}

void BannerBgManager::SetDefaultNativeSize() {
  const ScreenProfile screen = CurrentScreen(*this);
  defaultNativeWidht = SmartBanner() ? static_cast<float>(screen.width) : screen.dpi * 270 / 160;
  defaultNativeHeight = screen.dpi * 230 / 160;
  nativeWidht = defaultNativeWidht;
  nativeHeight = defaultNativeHeight;
}

void BannerBgManager::SetNativeSize(const BannerView& view) {
  nativeTexture.Reset();
  nativeWidht = view.GetWidthInPixels();
  nativeHeight = view.GetHeightInPixels();
  if (nativeWidht <= 0 || nativeHeight <= 0) SetDefaultNativeSize();
}

void BannerBgManager::DestroyNativeG() {
  nativeTexture.Reset();
  nativeWidht = nativeHeight = 0;
}

BannerPositionValues BannerBgManager::GetBannerPosition(AdPosition /*pos*/, const OverlayTexture& /*texture*/,
                                                        bool /*applySafeArea*/, BannerAdTypes /*type*/) const {
  return {};
}

}  // namespace zorv
