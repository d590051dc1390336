#pragma once
// Legacy level screen: a scrolling row of nine level buttons (levels 2 to 10), each locked
// unless its flag is set in the progress store.
#include <array>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/world/ui.h"

namespace zorv {

class LevelLockManager : public Component {
 public:
  Handle<Slider> viewSlider;
  float slideValue = 0.125f;  // scroll step
  int levelTwo = 0, levelThere = 0, levelFour = 0, levelFive = 0, levelSix = 0, levelSeven = 0, levelEight = 0,
      levelNine = 0, levelTen = 0;
  std::array<int, 9> levelLocks{};
  std::vector<Handle<GameObject>> buttons;  // index 0 is level 2; child 0 is the lock picture

  void lockUnlock();
  void startLevel(int levelNumber);
  void backToMain();
  void moveLeft();
  void moveRight();

 private:
  void OnCreate() override;
  void OnStart() override;
  [[nodiscard]] std::array<int*, 9> Flags();
};

}  // namespace zorv
