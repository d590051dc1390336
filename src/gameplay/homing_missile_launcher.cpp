#include "gameplay/homing_missile_launcher.h"

#include <limits>
#include <utility>

#include "gameplay/health_manager.h"
#include "platform/engine/engine.h"
#include "platform/world/tween.h"

namespace zorv {

namespace {

constexpr double kFlightTime = 2.0;
constexpr float kHitDamage = 300.0f;

// Every enemy's first child is the marker shown on the rocket's current target.
void ShowMarker(const Handle<GameObject>& enemy, bool shown) {
  if (!enemy) return;
  if (GameObject* marker = enemy->Child(0)) marker->SetActive(shown);
}

}  // namespace

void HomingMissile_Launcher::OnStart() {
  enemiesInScene.clear();
  for (GameObject* enemy : engine().FindAllWithTag("Enemy")) enemiesInScene.push_back(enemy->GetHandle());
  GameObject* launcher = engine().FindWithTag("Launcher");
  rocketLauncher = launcher ? launcher->GetHandle() : Handle<GameObject>();

  ChooseTarget();

  if (!closestTarget) return;
  // The destination is fixed now; the marker may move on to another enemy during the flight.
  const Vec3 destination = closestTarget->transform().Position();
  transform().LookAt(destination);
  TweenOptions flight;
  flight.ease = Ease::OutExpo;
  Tween::Move(gameObject(), destination, kFlightTime, std::move(flight));
}

void HomingMissile_Launcher::OnLateUpdate() {
  // An exploded rocket lives on until the end of the frame; it must not show the marker again.
  if (gameObject().DestroyRequested()) return;
  ChooseTarget();
}

void HomingMissile_Launcher::ChooseTarget() {
  if (enemiesInScene.empty() || !enemiesInScene.front()) {
    closestTarget = noTarget;
    return;
  }
  // Without a launcher in the scene the rocket measures from itself.
  const Vec3 origin = rocketLauncher ? rocketLauncher->transform().Position() : transform().Position();
  float nearest = std::numeric_limits<float>::infinity();
  Handle<GameObject> found;
  for (const auto& enemy : enemiesInScene) {
    if (!enemy) continue;
    const float d = (enemy->transform().Position() - origin).SqrMagnitude();
    if (d < nearest) {  // strictly nearer: the first of equals keeps it
      nearest = d;
      found = enemy;
    }
  }
  temp = found;
  for (const auto& enemy : enemiesInScene) ShowMarker(enemy, false);
  ShowMarker(temp, true);
  closestTarget = temp;
  enemyFound = true;
  ShowMarker(closestTarget, true);
}

void HomingMissile_Launcher::OnCollisionEnter(const Contact& contact) {
  if (GameObject* other = contact.other.Get(); other && other->CompareTag("Enemy"))
    if (auto* health = other->GetComponent<HealthManager>()) health->applyDamage(kHitDamage);
  if (enemyFound) ShowMarker(temp, false);
  SpawnAtRocket(explosiveDamage);
  SpawnAtRocket(explosion);
  engine().Destroy(gameObject());
}

void HomingMissile_Launcher::SpawnAtRocket(const std::string& path) {
  if (path.empty()) return;
  GameObject* copy = engine().Instantiate(path);
  if (!copy) return;
  copy->transform().SetPosition(transform().Position());
  copy->transform().SetRotation(transform().Rotation());
}

}  // namespace zorv
