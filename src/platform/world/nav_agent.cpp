#include "platform/world/nav_agent.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"

namespace zorv {

namespace {
constexpr float kHuge = 1e30f;
}  // namespace

bool NavMeshAgent::SetDestination(const Vec3& target) {
  if (!hasDestination_ || !(target == destination_)) landed_ = false;
  destination_ = target;
  hasDestination_ = true;
  return true;
}

bool NavMeshAgent::Arrived() const { return landed_ && transform().Position() == landedAt_; }

float NavMeshAgent::RemainingDistance() const {
  if (!hasDestination_ || Arrived()) return 0.0f;
  return Distance(transform().Position(), destination_);
}

bool NavMeshAgent::HasPath() const {
  if (!hasDestination_) return false;
  const float left = RemainingDistance();
  return left > 0 && left > stoppingDistance;
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  landed_ = false;
  velocity_ = {};
}

void NavMeshAgent::Warp(const Vec3& position) {
  ResetPath();
  LandOn(position);
}

void NavMeshAgent::OnDisable() { velocity_ = {}; }

void NavMeshAgent::OnUpdate() {
  velocity_ = {};
  if (!hasDestination_ || isStopped || Arrived()) return;
  const float dt = static_cast<float>(engine().clock().DeltaTime());
  if (!(dt > 0) || !(speed > 0)) return;
  Transform& t = transform();
  const Vec3 from = t.Position();
  const Vec3 toGoal = destination_ - from;
  const float left = toGoal.Magnitude();
  if (left == 0 || left <= stoppingDistance) return;

  const float step = speed * dt;
  const float allowed = left - std::max(stoppingDistance, 0.0f);
  if (step >= allowed && stoppingDistance <= 0) {
    LandOn(destination_);
    landed_ = true;
    landedAt_ = t.Position();
    velocity_ = toGoal / dt;
  } else {
    const Vec3 move = toGoal * (std::min(step, allowed) / left);
    t.SetPosition(from + move);
    velocity_ = move / dt;
  }

  if (updateRotation) {
    const Vec3 way = Vec3{toGoal.x, 0, toGoal.z}.Normalized();
    if (way.SqrMagnitude() == 0) return;
    // Walking on in a way it already faces fully costs nothing.
    const bool sameWay = Dot(way, facedWay_) > 1.0f - 1e-6f;
    if (faced_ && sameWay && t.LocalRotation() == facedRotation_) return;
    if (!sameWay) wantedRotation_ = Quat::LookRotation(way);
    const Quat& want = wantedRotation_;
    const Quat now = t.Rotation();
    const Quat turned = angularSpeed > 0 ? RotateTowards(now, want, angularSpeed * dt) : want;
    t.SetRotation(turned);
    faced_ = turned == want;
    facedWay_ = way;
    facedRotation_ = t.LocalRotation();
  }
}

// Puts the object on the target so that its world position reads back as exactly the target:
// under a moved or turned parent the round trip through local space can lose the last bits,
// so the local position is corrected bit by bit. Where no local position reads back exact
// (the parent's position is too coarse for the target's bits) it ends as near as floats allow,
// with as many coordinates exact as can be.
void NavMeshAgent::LandOn(const Vec3& target) {
  Transform& t = transform();
  t.SetPosition(target);
  const GameObject* parent = gameObject().Parent();
  if (!parent) return;  // a root's world position is its local one
  auto score = [&t, &target] {
    const Vec3 p = t.Position();
    const int wrong = (p.x != target.x) + (p.y != target.y) + (p.z != target.z);
    return static_cast<float>(wrong) * kHuge + std::fabs(p.x - target.x) + std::fabs(p.y - target.y) +
           std::fabs(p.z - target.z);
  };
  Vec3 best = t.LocalPosition();
  float bestScore = score();
  // Steer the local position by the remaining error, seen in the parent's frame.
  for (int round = 0; round < 8 && bestScore > 0; ++round) {
    const Transform& pt = parent->transform();
    Vec3 err = pt.Rotation().Inverse() * (target - t.Position());
    const Vec3 s = pt.LossyScale();
    err = {s.x != 0 ? err.x / s.x : 0, s.y != 0 ? err.y / s.y : 0, s.z != 0 ? err.z / s.z : 0};
    auto nudge = [](float v, float e) {
      if (e == 0) return v;
      const float moved = v + e;
      return moved != v ? moved : std::nextafter(v, e > 0 ? kHuge : -kHuge);
    };
    const Vec3 local = t.LocalPosition();
    t.SetLocalPosition({nudge(local.x, err.x), nudge(local.y, err.y), nudge(local.z, err.z)});
    if (const float sc = score(); sc < bestScore) {
      bestScore = sc;
      best = t.LocalPosition();
    }
  }
  // Then try the neighbouring bit patterns around the best so far.
  constexpr int kReach = 3;
  auto step = [](float v, int n) {
    for (; n > 0; --n) v = std::nextafter(v, kHuge);
    for (; n < 0; ++n) v = std::nextafter(v, -kHuge);
    return v;
  };
  const Vec3 centre = best;
  for (int dx = -kReach; dx <= kReach && bestScore > 0; ++dx)
    for (int dy = -kReach; dy <= kReach && bestScore > 0; ++dy)
      for (int dz = -kReach; dz <= kReach && bestScore > 0; ++dz) {
        t.SetLocalPosition({step(centre.x, dx), step(centre.y, dy), step(centre.z, dz)});
        if (const float sc = score(); sc < bestScore) {
          bestScore = sc;
          best = t.LocalPosition();
        }
      }
  t.SetLocalPosition(best);
}

}  // namespace zorv
