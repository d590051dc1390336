#pragma once
// A homing rocket: aims at the enemy nearest to the launcher, flies to where that enemy stood
// at launch, and on contact hurts what it hit and leaves a blast area and an explosion.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class HomingMissile_Launcher : public Component {
 public:
  Handle<GameObject> closestTarget;
  Handle<GameObject> rocketLauncher;
  std::string explosiveDamage;  // resource path of the blast area template
  std::string explosion;        // resource path of the explosion effect template
  Handle<GameObject> noTarget;
  std::vector<Handle<GameObject>> enemiesInScene;
  Handle<GameObject> temp;
  bool enemyFound = false;

 private:
  void OnStart() override;
  void OnLateUpdate() override;
  void OnCollisionEnter(const Contact& contact) override;
  void ChooseTarget();
  void SpawnAtRocket(const std::string& path);
};

}  // namespace zorv
