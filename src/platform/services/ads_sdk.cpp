/*
 * Turns the ad enumerations into words. Precision goes both ways through one shared table, while
 * size kind and position are only written, each by its own switch.
 */
#include "platform/services/ads_sdk.h"

namespace zorv {

std::string_view AdValuePrecisionName(AdValuePrecision precision) noexcept {
  return kPrecisionWords.ToWord(precision, "Unknown");
}

std::optional<AdValuePrecision> AdValuePrecisionFromName(std::string_view name) noexcept {
  // The match is exact, case included: "Precise" gives a value, "precise" gives nullopt.
  return kPrecisionWords.FromWord(name);
}

std::string_view AdSizeKindName(AdSizeKind kind) noexcept {
  switch (kind) {
    case AdSizeKind::Banner: return "Banner";
    case AdSizeKind::SmartBanner: return "SmartBanner";
    case AdSizeKind::AnchoredAdaptive: return "AnchoredAdaptive";
    case AdSizeKind::MediumRectangle: return "MediumRectangle";
  }
  // Reached only by a value outside the enumeration, such as a cast integer.
  return "Banner";
}

std::string_view AdPositionName(AdPosition position) noexcept {
  switch (position) {
    case AdPosition::Top: return "Top";
    case AdPosition::Bottom: return "Bottom";
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomRight: return "BottomRight";
    case AdPosition::Center: return "Center";
  }
  return "Top";
}

}  // namespace zorv
