/*
 * Arranges a scene for the level number held in the static currentLevel, which outlives scene
 * changes. OnStart first destroys the item groups of other levels, then moves the player holder to
 * the matching start marker and hides the other markers.
 */
#include "flow/player_position_manager.h"

#include <cstddef>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/process_statics.h"

namespace zorv {

int PlayerPositionManager::currentLevel = 0;

namespace {
// Registers one function that puts the static back to 0 and one that reports it as text.
const bool kStaticsRegistered = ProcessStatics::Register(
    [] { PlayerPositionManager::currentLevel = 0; },
    [] { return "PlayerPositionManager::currentLevel=" + std::to_string(PlayerPositionManager::currentLevel); });

// A negative number matches no index. For showHideLevelItems a number without a match, such as -1
// or 5 with 5 groups, means every group is destroyed.
[[nodiscard]] bool IsLevel(std::size_t index, int num) { return num >= 0 && index == static_cast<std::size_t>(num); }
}  // namespace

void PlayerPositionManager::OnStart() {
  (void)kStaticsRegistered;
  showHideLevelItems(currentLevel);
  // Without a holder the markers are not touched at all.
  if (playerHolder) setPlayerPosition(currentLevel);
}

void PlayerPositionManager::showHideLevelItems(int num) {
  for (std::size_t i = 0; i < levelItems.size(); ++i) {
    GameObject* item = levelItems[i].Get();
    if (!item) continue;
    if (IsLevel(i, num)) {
      item->SetActive(true);
    } else {
      engine().Destroy(*item);
    }
  }
}

void PlayerPositionManager::setPlayerPosition(int num) {
  for (std::size_t i = 0; i < playerPositions.size(); ++i) {
    GameObject* marker = playerPositions[i].Get();
    if (!marker) continue;
    if (IsLevel(i, num)) {
      if (!playerHolder) continue;
      // Both values are copied before the holder moves, so a marker parented under it still gives
      // its original pose.
      const Vec3 position = marker->transform().Position();
      const Quat rotation = marker->transform().Rotation();
      playerHolder->transform().SetPosition(position);
      playerHolder->transform().SetRotation(rotation);
    } else {
      marker->SetActive(false);
    }
  }
}

}  // namespace zorv
