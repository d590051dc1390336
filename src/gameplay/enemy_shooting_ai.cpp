#include "gameplay/enemy_shooting_ai.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "gameplay/health_manager.h"
#include "platform/engine/engine.h"

namespace zorv {

namespace {
constexpr std::string_view kPlayerTag = "Player";
constexpr const char* kWalkClip = "walk";
constexpr const char* kShootingClip = "shooting";

// The muzzle flash turns by whole degrees, 1 to 4, on every shot: those turns are worked out once.
constexpr int kFlashTurnMin = 1;
constexpr int kFlashTurnEnd = 5;
Quat FlashTurn(int degrees) {
  static const auto kTurns = [] {
    std::array<Quat, kFlashTurnEnd - kFlashTurnMin> turns;
    for (int d = kFlashTurnMin; d < kFlashTurnEnd; ++d)
      turns[static_cast<std::size_t>(d - kFlashTurnMin)] = Quat::AngleAxis(static_cast<float>(d), Vec3::Up());
    return turns;
  }();
  if (degrees < kFlashTurnMin || degrees >= kFlashTurnEnd)
    return Quat::AngleAxis(static_cast<float>(degrees), Vec3::Up());
  return kTurns[static_cast<std::size_t>(degrees - kFlashTurnMin)];
}
}  // namespace

void EnemyShooting_AI::OnStart() {
  if (auto* a = GetComponent<Animation>()) anim = a->HandleAs<Animation>();
  if (auto* a = GetComponent<NavMeshAgent>()) agent = a->HandleAs<NavMeshAgent>();
  rayCast_Destination = player;
  if (bulletTracer)
    if (auto* p = bulletTracer->GetComponent<ParticleSystem>()) pst = p->HandleAs<ParticleSystem>();
}

namespace {
// Asks for a line without waiting for it. Prefetching never faults, so an address noted a
// frame ago may be stale: it is only ever read through the handles, as before.
void Prefetch(const void* at) { __builtin_prefetch(at); }
template <class T>
void Prefetch(const Handle<T>& h) {
  Prefetch(h.Life().get());
  Prefetch(h.Raw());
}
}  // namespace

// What the step reads lies in objects of their own over the heap: asked for at once, before
// anything waits on them, the misses overlap instead of coming one after the other.
void EnemyShooting_AI::PrefetchScattered() const {
  Prefetch(anim);
  Prefetch(agent);
  Prefetch(ownHealth_);
  Prefetch(pst);
  Prefetch(flashRenderer_);
  Prefetch(muzzleFlash.Life().get());
  if (!petroling) return;
  const auto k = static_cast<std::size_t>(currentWaypoint_number);
  if (k < patrollingArea.size()) Prefetch(&patrollingArea[k]);
  Prefetch(wayToken_);
  if (wayObject_) {
    const auto* t = reinterpret_cast<const char*>(&wayObject_->transform());
    Prefetch(t);
    Prefetch(t + sizeof(Transform) - 1);
  }
}

// Each handle read once: the checks run for every enemy every frame.
HealthManager* EnemyShooting_AI::PlayerHealth() {
  GameObject* target = player.Get();
  HealthManager* h = playerHealth_.Get();
  if (!h || &h->gameObject() != target) {
    h = target ? target->GetComponent<HealthManager>() : nullptr;
    playerHealth_ = h ? h->HandleAs<HealthManager>() : Handle<HealthManager>();
  }
  return h;
}

HealthManager* EnemyShooting_AI::OwnHealth() {
  if (HealthManager* h = ownHealth_.Get()) return h;
  HealthManager* h = GetComponent<HealthManager>();
  if (h) ownHealth_ = h->HandleAs<HealthManager>();
  return h;
}

MeshRenderer* EnemyShooting_AI::FlashRenderer() {
  GameObject* flash = muzzleFlash.Get();
  if (!flash) return nullptr;
  MeshRenderer* r = flashRenderer_.Get();
  if (!r || &r->gameObject() != flash) {
    r = flash->GetComponent<MeshRenderer>();
    flashRenderer_ = r ? r->HandleAs<MeshRenderer>() : Handle<MeshRenderer>();
  }
  return r;
}

void EnemyShooting_AI::OnLateUpdate() {
  PrefetchScattered();
  if (!player) return;
  HealthManager* playerHealth = PlayerHealth();
  if (!playerHealth) return;

  if (playerHealth->isDead && !once) {
    once = true;
    engine().Destroy(*this);  // gone at the end of the frame; this frame still runs
  }
  const bool playerAlive = !playerHealth->isDead;
  if (playerAlive) {
    const Vec3 from = transform().Position();
    const Vec3 to = player->transform().Position();
    if (!hasDistance_ || !SameBits(from, distanceFrom_) || !SameBits(to, distanceTo_)) {
      distance_ = Distance(from, to);
      distanceFrom_ = from;
      distanceTo_ = to;
      hasDistance_ = true;
    }
    currentDistance_FromPlayer = distance_;
  }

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
      const bool seen = Physics::Of(engine()).Linecast(rayCast_Origin->transform().Position(),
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
  const Handle<GameObject>* slot = k >= 0 && k < count ? &patrollingArea[static_cast<std::size_t>(k)] : nullptr;
  const GameObject* waypoint = slot ? slot->Get() : nullptr;
  wayToken_ = slot ? slot->Life().get() : nullptr;
  wayObject_ = waypoint;
  // Arrival is the exact z of the waypoint: the agent lands exactly on its destination.
  const Vec3 target = waypoint ? waypoint->transform().Position() : Vec3{};
  if (waypoint && transform().Position().z == target.z) {
    ++currentWaypoint_number;
  } else if (waypoint) {
    if (anim) KeepPlaying(walkClip_, kWalkClip);
    if (agent) {
      // An engagement leaves the stopping distance at the player's distance; walking a
      // waypoint needs it back at 0, or the agent would stop short and never arrive.
      agent->stoppingDistance = 0.0f;
      agent->SetDestination(target);
    }
  }
  if (currentWaypoint_number == count && pingPong) currentWaypoint_number = 0;
}

void EnemyShooting_AI::Fire(HealthManager& playerHealth) {
  if (anim) KeepPlaying(shootingClip_, kShootingClip);
  if (pst) pst->emission.enabled = true;
  if (bulletTracer) bulletTracer->transform().LookAt(player->transform().Position(), tracerLook_);
  if (muzzleFlash) {
    if (auto* flash = FlashRenderer()) flash->SetEnabled(true);
    // Turning about y first is adding to the Euler y angle with x and z kept, without the
    // round trip through Euler angles.
    Transform& t = muzzleFlash->transform();
    const int degrees = engine().random().Range(kFlashTurnMin, kFlashTurnEnd);
    t.SetLocalRotation(FlashTurn(degrees) * t.LocalRotation());
  }
  playerHealth.applyingDamage = true;
  playerHealth.applyDamage(kDamagePerFrame);
}

// Plays the clip unless it plays already.
void EnemyShooting_AI::KeepPlaying(int& clip, const char* name) {
  Animation& a = *anim;
  if (clipsOf_.Raw() != &a || clipsOf_.Life() != anim.Life()) {
    clipsOf_ = anim;
    walkClip_ = shootingClip_ = -1;
  }
  if (clip < 0) clip = a.IndexOf(name);
  if (clip < 0) {
    a.Play(name);  // unknown: warns as ever
    return;
  }
  if (!a.IsPlayingAt(clip)) a.PlayAt(clip);
}

void EnemyShooting_AI::SetTracerAndFlash(bool on) {
  if (pst) pst->emission.enabled = on;
  if (auto* flash = FlashRenderer()) flash->SetEnabled(on);
}

}  // namespace zorv
