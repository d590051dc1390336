/*
 * Turns the ad enumerations into text for logs, events and analytics. Each function is a plain
 * switch returning a view of a string literal, so the result stays valid for the whole run and
 * costs no allocation.
 */
#include "ad_policy/ad_types.h"

namespace zorv {

std::string_view AdTypeName(AdType type) noexcept {
  switch (type) {
    case AdType::STATIC: return "STATIC";
    case AdType::INTERSTITIAL: return "INTERSTITIAL";
    case AdType::REWARDED: return "REWARDED";
    case AdType::REWARDED_INTERSTITIAL: return "REWARDED_INTERSTITIAL";
    case AdType::OPEN_AD: return "OPEN_AD";
  }
  // Reached only by a number cast to the type, such as 5. With no default label, compilers that
  // check switches can warn when a new member lacks a name.
  return "";
}

std::string_view BannerAdTypeName(BannerAdTypes type) noexcept {
  switch (type) {
    case BannerAdTypes::BANNER: return "BANNER";
    case BannerAdTypes::ADAPTIVE: return "ADAPTIVE";
    case BannerAdTypes::NATIVE: return "NATIVE";
  }
  return "";
}

std::string_view DeviceSettingName(DeviceSetting mode) noexcept {
  switch (mode) {
    case DeviceSetting::NONE: return "NONE";
    case DeviceSetting::Device_8_1: return "Device_8_1";
    // The odd capital W matches the enumerator; correcting it here would change the name that
    // analytics receives.
    case DeviceSetting::Device_8_1_LoWMemory: return "Device_8_1_LoWMemory";
    case DeviceSetting::LowMemory: return "LowMemory";
    case DeviceSetting::LowGraphicMemory: return "LowGraphicMemory";
    case DeviceSetting::LowBattery: return "LowBattery";
    case DeviceSetting::TrimMemory: return "TrimMemory";
  }
  return "";
}

std::string_view RewardsMethodName(RewardsMethod method) noexcept {
  switch (method) {
    case RewardsMethod::PerFrame: return "PerFrame";
    case RewardsMethod::OnAppResume: return "OnAppResume";
    case RewardsMethod::OnGaveReward: return "OnGaveReward";
  }
  return "";
}

}  // namespace zorv
