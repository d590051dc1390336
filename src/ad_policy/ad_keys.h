#pragma once
// The progress keys the ad policy and the revenue buckets keep. The flow's key list refers to
// these, so each text is written once.
#include <string>
#include <string_view>

namespace zorv::adkeys {

inline constexpr const char* kAdsKey = "ADS_KEY";
inline constexpr const char* kRateKey = "RATE_KEY";
inline constexpr const char* kCpMenu = "CP_Menu";
inline constexpr const char* kTroasPrefix = "tROAS";

// "tROAS" + format name: "REWARDED" gives "tROASREWARDED".
[[nodiscard]] inline std::string Troas(std::string_view formatName) {
  std::string key(kTroasPrefix);
  key += formatName;
  return key;
}

}  // namespace zorv::adkeys
