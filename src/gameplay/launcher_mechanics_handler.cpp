#include "gameplay/launcher_mechanics_handler.h"

#include "platform/engine/engine.h"

namespace zorv {

namespace {
constexpr double kSpawnDelay = 0.5;
}  // namespace

void LauncherMechanics_Handler::rocketLauncher_Clicked() {
  if (fireRocket) fireRocket->Play();
  Invoke(
      [self = HandleAs<LauncherMechanics_Handler>()] {
        if (self) self->SpawnRocket();
      },
      kSpawnDelay);
}

void LauncherMechanics_Handler::SpawnRocket() {
  if (rocket.empty()) return;
  GameObject* copy = engine().Instantiate(rocket);
  if (!copy) return;
  // The rocket keeps the template's own rotation; only its place comes from the launcher.
  if (rocketSpawn_Point) copy->transform().SetPosition(rocketSpawn_Point->transform().Position());
}

}  // namespace zorv
