/*
 * Maps the ad enums to fixed texts, and precision names back to values. The returned views point
 * at string literals, so they stay valid for the whole run.
 */
#include "platform/services/ads_sdk.h"

#include <initializer_list>

namespace zorv {

std::string_view AdValuePrecisionName(AdValuePrecision precision) noexcept {
  switch (precision) {
    case AdValuePrecision::Unknown: return "Unknown";
    case AdValuePrecision::Estimated: return "Estimated";
    case AdValuePrecision::PublisherProvided: return "PublisherProvided";
    case AdValuePrecision::Precise: return "Precise";
  }
  // Reached only by a number cast to the enum that matches no enumerator.
  return "Unknown";
}

std::optional<AdValuePrecision> AdValuePrecisionFromName(std::string_view name) noexcept {
  // Reading back compares against the names above, so both directions share one spelling. The
  // match is exact: "Precise" is found, "precise" gives nullopt. A new enumerator must join this
  // list to be found.
  for (auto p : {AdValuePrecision::Unknown, AdValuePrecision::Estimated, AdValuePrecision::PublisherProvided,
                 AdValuePrecision::Precise})
    if (AdValuePrecisionName(p) == name) return p;
  return std::nullopt;
}

std::string_view AdSizeKindName(AdSizeKind kind) noexcept {
  switch (kind) {
    case AdSizeKind::Banner: return "Banner";
    case AdSizeKind::SmartBanner: return "SmartBanner";
    case AdSizeKind::AnchoredAdaptive: return "AnchoredAdaptive";
    case AdSizeKind::MediumRectangle: return "MediumRectangle";
  }
  // This fallback cannot be told from a real Banner.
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
