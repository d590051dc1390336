/*
 * One sequence, started with the object, walks the waves in order and polls once per frame until
 * no enemy in the shown group is left standing.
 */
#include "gameplay/enemy_waves.h"

#include <algorithm>
#include <cstddef>

#include "gameplay/health_manager.h"

namespace zorv {

void EnemyWaves::OnStart() { StartSequence(Run()); }

Sequence EnemyWaves::Run() {
  for (std::size_t w = 0; w < waves.size(); ++w) {
    co_await Wait(w == 0 ? firstWaveDelay : waveDelay);
    currentWave = static_cast<int>(w);
    const Handle<GameObject> wave = waves[w];
    if (wave) wave->SetActive(true);
    while (!Cleared(wave)) co_await NextFrame();
  }
  if (afterWaves) afterWaves->SetActive(true);
}

// Dying counts as gone: removal follows two seconds later.
bool EnemyWaves::Cleared(const Handle<GameObject>& wave) {
  // A missing group, or one with no HealthManager below it, counts as cleared, so the run moves
  // on.
  if (!wave) return true;
  std::vector<HealthManager*> enemies;
  wave->GetComponentsInChildren(enemies, true);
  return std::none_of(enemies.begin(), enemies.end(),
                      [](const HealthManager* h) { return !h->isCallOnce && h->totalHealth > 0; });
}

}  // namespace zorv
