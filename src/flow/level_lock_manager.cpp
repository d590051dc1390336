/*
 * Copies nine unlock flags from the progress store into named fields, then into levelLocks, and
 * sets up the buttons from that array. The first copy is made on create and the second on start,
 * so lockUnlock sees the stored values after both have run. A chosen level number travels to the
 * next scene in a static of PlayerPositionManager.
 */
#include "flow/level_lock_manager.h"

#include <string>

#include "flow/player_position_manager.h"
#include "flow/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"

namespace zorv {

// Position ties a field to its key in kLevelLockKeys and to its button, so the three orders must
// stay the same.
std::array<int*, 9> LevelLockManager::Flags() {
  return {&levelTwo, &levelThere, &levelFour, &levelFive, &levelSix, &levelSeven, &levelEight, &levelNine, &levelTen};
}

void LevelLockManager::OnCreate() {
  const auto flags = Flags();
  for (std::size_t i = 0; i < flags.size(); ++i) *flags[i] = engine().store().GetInt(keys::kLevelLockKeys[i]);
}

void LevelLockManager::OnStart() {
  const auto flags = Flags();
  for (std::size_t i = 0; i < flags.size(); ++i) levelLocks[i] = *flags[i];
  lockUnlock();
}

void LevelLockManager::lockUnlock() {
  for (std::size_t i = 0; i < levelLocks.size(); ++i) {
    GameObject* button = i < buttons.size() ? buttons[i].Get() : nullptr;
    if (levelLocks[i] != 0) {
      if (GameObject* lock = button ? button->Child(0) : nullptr) engine().Destroy(*lock);
    } else {
      log().Info("value of num is now  " + std::to_string(levelLocks[i]));
      if (Button* b = button ? button->GetComponent<Button>() : nullptr) b->interactable = false;
    }
  }
}

void LevelLockManager::startLevel(int levelNumber) {
  PlayerPositionManager::currentLevel = levelNumber;
  engine().LoadScene("loading");
}

void LevelLockManager::backToMain() { engine().LoadScene("startMenu"); }

void LevelLockManager::moveLeft() {
  if (Slider* s = viewSlider.Get()) s->SetValue(s->Value() + slideValue);
}

void LevelLockManager::moveRight() {
  if (Slider* s = viewSlider.Get()) s->SetValue(s->Value() - slideValue);
}

}  // namespace zorv
