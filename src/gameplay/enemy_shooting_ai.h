#pragma once
// A gun-carrying enemy: patrols its waypoints, faces the player within range and fires while
// it sees the player, hurting the player a little on every rendered frame of fire. Removes
// itself once the player is dead.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/world/animation.h"
#include "platform/world/effects.h"
#include "platform/world/nav_agent.h"
#include "platform/world/physics.h"

namespace zorv {

class HealthManager;

class EnemyShooting_AI : public Component {
 public:
  static constexpr float kDetectionRange = 30.0f;
  static constexpr float kDamagePerFrame = 0.1f;
  static constexpr float kDisarmedHealth = 1.0f;  // below it the enemy no longer fires

  Handle<NavMeshAgent> agent;
  bool detected = false;
  bool petroling = false;
  bool pingPong = false;
  bool died = false;
  float currentDistance_FromPlayer = 0.0f;
  Handle<GameObject> player;
  Handle<GameObject> rayCast_Origin;
  Handle<GameObject> rayCast_Destination;
  Handle<GameObject> muzzleFlash;
  Handle<GameObject> bulletTracer;
  Handle<Animation> anim;
  Handle<ParticleSystem> pst;
  RaycastHit hit;
  std::vector<Handle<GameObject>> patrollingArea;
  int currentWaypoint_number = 0;
  bool once = false;

 private:
  void OnStart() override;
  void OnLateUpdate() override;
  void PatrolStep();
  void PrefetchScattered() const;
  void Fire(HealthManager& playerHealth);
  void SetTracerAndFlash(bool on);
  void KeepPlaying(int& clip, const char* name);
  // Looked up once and again only when gone: the walk runs for every enemy every frame.
  HealthManager* PlayerHealth();
  HealthManager* OwnHealth();
  MeshRenderer* FlashRenderer();
  Handle<HealthManager> playerHealth_;
  Handle<HealthManager> ownHealth_;
  Handle<MeshRenderer> flashRenderer_;
  // Facing the player each frame: kept, so a shooter and a player standing still cost nothing.
  KeptLook look_;
  KeptLook tracerLook_;
  // The distance to the player, kept with the two positions it was worked out from.
  Vec3 distanceFrom_;
  Vec3 distanceTo_;
  float distance_ = 0.0f;
  bool hasDistance_ = false;
  // Where the last patrol step found its waypoint's life and pose, to prefetch them next
  // frame; never read through.
  const void* wayToken_ = nullptr;
  const GameObject* wayObject_ = nullptr;
  // Clip positions in `anim` once found, so no names are compared each frame; -1 not yet found.
  Handle<Animation> clipsOf_;
  int walkClip_ = -1;
  int shootingClip_ = -1;
};

}  // namespace zorv
