#pragma once
// What the ads sandbox was asked, counted for the controller tests.
#include <algorithm>
#include <string>

#include "platform/services/ads_sdk_sandbox.h"

namespace zorv::testing_support {

// How many times the sandbox recorded `what` ("load", "show", ...) for `unit`.
[[nodiscard]] inline int CountRecords(const AdsSdkSandbox& sdk, const std::string& unit, const std::string& what) {
  return static_cast<int>(std::count_if(sdk.Records().begin(), sdk.Records().end(), [&](const AdsSdkRecord& r) {
    return r.unitId == unit && r.what == what;
  }));
}

}  // namespace zorv::testing_support
