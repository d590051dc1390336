#pragma once
// Remote boolean switches ("LevelsButtonAd", "FirstTime_AppOpen_Ad_Active", ...), read at
// the moment of use from the remote configuration's active values (or a connected source).
// A switch the configuration does not provide reads as off, as does every switch when the
// engine has no remote configuration.
#include <functional>
#include <string_view>

namespace zorv {

using RemoteSwitchSource = std::function<bool(std::string_view key, bool& value)>;

[[nodiscard]] bool RemoteSwitch(std::string_view key);
// Connects the configuration (or a test's table) to the running engine; it ends with it.
void SetRemoteSwitchSource(RemoteSwitchSource source);

}  // namespace zorv
