#include "ads/remote_switches.h"

#include "platform/engine/engine.h"
#include "platform/services/remote_config.h"

namespace zorv {
namespace {
// Held by the running engine, so a new engine starts with every switch off.
struct RemoteSwitchBoard {
  RemoteSwitchSource source;
};
}  // namespace

bool RemoteSwitch(std::string_view key) {
  Engine* engine = Engine::Current();
  const RemoteSwitchBoard* board = engine ? engine->services().Find<RemoteSwitchBoard>() : nullptr;
  bool value = false;
  if (board && board->source) return board->source(key, value) && value;
  // Without a test's table the switches are the remote configuration's active values.
  const RemoteConfig* remote = engine ? engine->services().Find<RemoteConfig>() : nullptr;
  return remote && remote->GetBool(key);
}

void SetRemoteSwitchSource(RemoteSwitchSource source) {
  Engine* engine = Engine::Current();
  if (!engine) return;
  engine->services().GetOrCreate<RemoteSwitchBoard>().source = std::move(source);
}

}  // namespace zorv
