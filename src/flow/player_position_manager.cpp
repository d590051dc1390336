#include "flow/player_position_manager.h"

#include "platform/engine/process_statics.h"

namespace zorv {

int PlayerPositionManager::currentLevel = 0;

namespace {
const bool kStaticsRegistered = ProcessStatics::Register([] { PlayerPositionManager::currentLevel = 0; });
}  // namespace

}  // namespace zorv
