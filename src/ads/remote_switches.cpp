#include "ads/remote_switches.h"

#include "platform/engine/engine.h"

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
  if (board && board->source && board->source(key, value)) return value;
  return false;
}

void SetRemoteSwitchSource(RemoteSwitchSource source) {
  Engine* engine = Engine::Current();
  if (!engine) return;
  engine->services().GetOrCreate<RemoteSwitchBoard>().source = std::move(source);
}

}  // namespace zorv
