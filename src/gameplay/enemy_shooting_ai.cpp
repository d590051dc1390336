#include "gameplay/enemy_shooting_ai.h"

#include <cstddef>

#include "gameplay/health_manager.h"
#include "platform/engine/engine.h"

namespace zorv {

namespace {
constexpr const char* kPlayerTag = "Player";
constexpr const char* kWalkClip = "walk";
constexpr const char* kShootingClip = "shooting";
}  // namespace

void EnemyShooting_AI::OnStart() {
  if (auto* a = GetComponent<Animation>()) anim = a->HandleAs<Animation>();
  if (auto* a = GetComponent<NavMeshAgent>()) agent = a->HandleAs<NavMeshAgent>();
  rayCast_Destination = player;
  if (bulletTracer)
    if (auto* p = bulletTracer->GetComponent<ParticleSystem>()) pst = p->HandleAs<ParticleSystem>();
}

HealthManager* EnemyShooting_AI::PlayerHealth() {
  if (!playerHealth_ || &playerHealth_->gameObject() != player.Get()) {
    auto* h = player ? player->GetComponent<HealthManager>() : nullptr;
    playerHealth_ = h ? h->HandleAs<HealthManager>() : Handle<HealthManager>();
  }
  return playerHealth_.Get();
}

HealthManager* EnemyShooting_AI::OwnHealth() {
  if (!ownHealth_)
    if (auto* h = GetComponent<HealthManager>()) ownHealth_ = h->HandleAs<HealthManager>();
  return ownHealth_.Get();
}

MeshRenderer* EnemyShooting_AI::FlashRenderer() {
  if (!muzzleFlash) return nullptr;
  if (!flashRenderer_ || &flashRenderer_->gameObject() != muzzleFlash.Get()) {
    auto* r = muzzleFlash->GetComponent<MeshRenderer>();
    flashRenderer_ = r ? r->HandleAs<MeshRenderer>() : Handle<MeshRenderer>();
  }
  return flashRenderer_.Get();
}

void EnemyShooting_AI::OnLateUpdate() {
  if (!player) return;
  HealthManager* playerHealth = PlayerHealth();
  if (!playerHealth) return;

  if (playerHealth->isDead && !once) {
    once = true;
    engine().Destroy(*this);  // gone at the end of the frame; this frame still runs
  }
  const bool playerAlive = !playerHealth->isDead;
  if (playerAlive) currentDistance_FromPlayer = Distance(transform().Position(), player->transform().Position());

  if (currentDistance_FromPlayer < kDetectionRange && playerAlive) {
    transform().LookAt(player->transform().Position(), look_);
    detected = true;
  } else {
    detected = false;
    SetTracerAndFlash(false);
    if (petroling) PatrolStep();
  }

  if (detected) {
    if (agent) agent->stoppingDistance = currentDistance_FromPlayer;
    if (rayCast_Origin && rayCast_Destination) {
      // Pads and blast areas are not cover.
      const bool seen =
          Physics::Of(engine()).Linecast(rayCast_Origin->transform().Position(),
                                         rayCast_Destination->transform().Position(), hit, kAllLayers,
                                         TriggerQuery::Ignore);
      if (seen && hit.CompareTag(kPlayerTag) && !died) Fire(*playerHealth);
    }
  }

  if (auto* own = OwnHealth(); own && own->totalHealth < kDisarmedHealth) {
    playerHealth->applyingDamage = false;
    died = true;
  }
}

void EnemyShooting_AI::PatrolStep() {
  const int count = static_cast<int>(patrollingArea.size());
  const int k = currentWaypoint_number;
  const GameObject* waypoint = k >= 0 && k < count ? patrollingArea[static_cast<std::size_t>(k)].Get() : nullptr;
  // Arrival is the exact z of the waypoint: the agent lands exactly on its destination.
  if (waypoint && transform().Position().z == waypoint->transform().Position().z) {
    ++currentWaypoint_number;
  } else if (waypoint) {
    if (anim && !anim->IsPlaying(kWalkClip)) anim->Play(kWalkClip);
    if (agent) {
      // An engagement leaves the stopping distance at the player's distance; walking a
      // waypoint needs it back at 0, or the agent would stop short and never arrive.
      agent->stoppingDistance = 0.0f;
      agent->SetDestination(waypoint->transform().Position());
    }
  }
  if (currentWaypoint_number == count && pingPong) currentWaypoint_number = 0;
}

void EnemyShooting_AI::Fire(HealthManager& playerHealth) {
  if (anim && !anim->IsPlaying(kShootingClip)) anim->Play(kShootingClip);
  if (pst) pst->emission.enabled = true;
  if (bulletTracer) bulletTracer->transform().LookAt(player->transform().Position(), tracerLook_);
  if (muzzleFlash) {
    if (auto* flash = FlashRenderer()) flash->SetEnabled(true);
    // Turning about y first is adding to the Euler y angle with x and z kept, without the
    // round trip through Euler angles.
    Transform& t = muzzleFlash->transform();
    const auto degrees = static_cast<float>(engine().random().Range(1, 5));
    t.SetLocalRotation(Quat::AngleAxis(degrees, Vec3::Up()) * t.LocalRotation());
  }
  playerHealth.applyingDamage = true;
  playerHealth.applyDamage(kDamagePerFrame);
}

void EnemyShooting_AI::SetTracerAndFlash(bool on) {
  if (pst) pst->emission.enabled = on;
  if (auto* flash = FlashRenderer()) flash->SetEnabled(on);
}

}  // namespace zorv
