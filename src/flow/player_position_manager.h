#pragma once
// The level runtime's record of which level the legacy level screen chose. Lives for the
// process. Only the level number is here so far; the rest of the level runtime comes later.
namespace zorv {

class PlayerPositionManager {
 public:
  static int currentLevel;  // 0 until a level is chosen
};

}  // namespace zorv
