#pragma once
// Remote switches answered from a test's own table; a key not in it is left to its default.
#include <map>
#include <string>
#include <string_view>

#include "ads/remote_switches.h"

namespace zorv::testing_support {

inline void UseSwitchTable(const std::map<std::string, bool>& switches) {
  SetRemoteSwitchSource([&switches](std::string_view key, bool& value) {
    auto it = switches.find(std::string(key));
    if (it == switches.end()) return false;
    value = it->second;
    return true;
  });
}

}  // namespace zorv::testing_support
