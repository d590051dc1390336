/*
 * Keeps one replaceable callback for the process and asks it anew on each read, so nothing is
 * cached here.
 */
#include "ads/remote_switches.h"

#include <string>

#include "platform/engine/process_statics.h"

namespace zorv {
namespace {
RemoteSwitchSource& Source() {
  static RemoteSwitchSource source;
  return source;
}
const bool kStaticsRegistered = ProcessStatics::Register([] { Source() = nullptr; }, [] {
  return std::string("remote switch source ") + (Source() ? "set" : "empty");
});
}  // namespace

bool RemoteSwitch(std::string_view key) {
  bool value = false;
  // The source's return value decides first: a value written alongside a false return is ignored.
  if (Source() && Source()(key, value)) return value;
  return false;
}

void SetRemoteSwitchSource(RemoteSwitchSource source) { Source() = std::move(source); }

}  // namespace zorv
