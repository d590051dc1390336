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
  return "Unknown";
}

std::optional<AdValuePrecision> AdValuePrecisionFromName(std::string_view name) noexcept {
  for (auto p : {AdValuePrecision::Unknown, AdValuePrecision::Estimated, AdValuePrecision::PublisherProvided,
                 AdValuePrecision::Precise})
    if (AdValuePrecisionName(p) == name) return p;
  return std::nullopt;
}

}  // namespace zorv
