#pragma once
// An agent that walks its object over an open, flat world: each frame it moves straight
// towards its destination by speed x frame time (scaled game time) and, when that step
// would reach it, lands exactly on the destination, so "has it arrived" can be asked with
// an exact comparison of coordinates. Exact means the object's world position reads back
// bit for bit as the destination; that holds at the root and whenever the destination is
// the position of an object under the same parent (an enemy and its waypoints in one level).
// Under a parent whose position is too coarse for the destination's last bits it lands as
// near as floats allow and counts as arrived. There is no mesh and no path search: paths
// are ready at once and never blocked.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace zorv {

class NavMeshAgent final : public Component {
 public:
  float speed = 3.5f;             // units per second
  float angularSpeed = 120.0f;    // degrees per second the object turns towards its way; 0 = turn at once
  float stoppingDistance = 0.0f;  // stop this far from the destination (0: land exactly on it)
  bool isStopped = false;         // holds the agent where it is, keeping its destination
  bool updateRotation = true;     // turn the object (about y) towards where it walks

  // Always succeeds (returns true).
  bool SetDestination(const Vec3& target);
  [[nodiscard]] const Vec3& Destination() const noexcept { return destination_; }
  // Straight-line distance left to the destination; 0 without one.
  [[nodiscard]] float RemainingDistance() const;
  // A destination is set and not yet reached (within the stopping distance).
  [[nodiscard]] bool HasPath() const;
  [[nodiscard]] bool PathPending() const noexcept { return false; }
  // Movement of the last frame, in units per second.
  [[nodiscard]] const Vec3& Velocity() const noexcept { return velocity_; }
  // Forgets the destination; the agent stands.
  void ResetPath();
  // Puts the object at a point at once, forgetting the destination.
  void Warp(const Vec3& position);

 private:
  void OnUpdate() override;
  void OnDisable() override;
  void LandOn(const Vec3& target);

  [[nodiscard]] bool Arrived() const;

  Vec3 destination_;
  Vec3 velocity_;
  Vec3 landedAt_;  // where the last landing put the object (the destination, as near as floats allow)
  // The way the object was last turned to face, and the rotation that left it with.
  Vec3 facedWay_;
  Quat facedRotation_;
  Quat wantedRotation_;
  bool faced_ = false;
  bool hasDestination_ = false;
  bool landed_ = false;
};

}  // namespace zorv
