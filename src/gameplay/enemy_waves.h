#pragma once
// Free play: the groups of `waves` show one after the other, each once the one before is
// dead, and `afterWaves` shows when the last one is.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class EnemyWaves final : public Component {
 public:
  std::vector<Handle<GameObject>> waves;  // hidden groups of enemies
  Handle<GameObject> afterWaves;
  float firstWaveDelay = 1.0f;  // seconds
  float waveDelay = 1.5f;       // seconds between a cleared wave and the next
  int currentWave = -1;

 private:
  void OnStart() override;
  Sequence Run();
  static bool Cleared(const Handle<GameObject>& wave);
};

}  // namespace zorv
