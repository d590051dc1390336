#include "gameplay/launcher_mechanics_handler.h"

#include "platform/engine/engine.h"

namespace zorv {

namespace {
constexpr double kSpawnDelay = 0.5;
}  // namespace

void LauncherMechanics_Handler::rocketLauncher_Clicked() {
  // The button stays on screen while the player sits in a car; the launcher is hidden then.
  if (!IsActiveAndEnabled()) return;
  if (fireRocket) fireRocket->Play();
  // A timed step of this launcher: a player who is hidden (in a car) before it is due fires
  // nothing.
  StartSequence(SpawnRocketAfter(kSpawnDelay));
}

Sequence LauncherMechanics_Handler::SpawnRocketAfter(double delay) {
  co_await Wait(delay);
  SpawnRocket();
}

// Switched off, even for a moment, the launcher forgets the rocket it was about to fire.
void LauncherMechanics_Handler::OnDisable() { StopAllSequences(); }

void LauncherMechanics_Handler::SpawnRocket() {
  if (rocket.empty()) return;
  GameObject* copy = engine().Instantiate(rocket);
  if (!copy) return;
  // The rocket keeps the template's own rotation; only its place comes from the launcher.
  if (rocketSpawn_Point) copy->transform().SetPosition(rocketSpawn_Point->transform().Position());
}

}  // namespace zorv
