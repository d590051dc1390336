#pragma once
// Value animation of transforms: move (local or world position) or turn an object over a
// duration. Tweens are advanced once per frame by a hidden driver that the first tween of an
// engine creates on the persistent scene, so they carry on across scene loads.
//
//   Tween::RotateBy(obj, {0, 0, 360}, 2.0, {.ignoreTimeScale = true, .onComplete = [] {...}});
//
// A tween does not move in the frame it is started; its first step is the next frame's time,
// and it lands exactly on its end value. Tweens whose object is destroyed are dropped without
// their completion call.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace zorv {

class Engine;
class GameObject;

enum class Ease {
  Linear,
  OutQuad,  // the module's default: quick start, gentle landing
  OutExpo,  // Penner's easeOutExpo
};
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for t in [0, 1] (clamped); 0 gives exactly 0 and 1 exactly 1.
[[nodiscard]] float EaseValue(Ease ease, float t) noexcept;

struct TweenOptions {
  Ease ease = kDefaultEase;
  bool ignoreTimeScale = false;        // advance by real frame time (runs on while paused)
  std::function<void()> onComplete{};  // once, after the end value is set; not on cancel or drop
};

class Tween {
 public:
  Tween() = default;  // refers to no tween

  // Moves the local position to `to`.
  static Tween MoveLocal(GameObject& target, const Vec3& to, double duration, TweenOptions options = {});
  // Moves the world position to `to`.
  static Tween Move(GameObject& target, const Vec3& to, double duration, TweenOptions options = {});
  // Turns the object about its own axes by the given Euler degrees; turns of 360 and more
  // are whole turns, not no-ops.
  static Tween RotateBy(GameObject& target, const Vec3& eulerDegrees, double duration, TweenOptions options = {});

  // Leaves the object where the tween has brought it, without the completion call.
  void Cancel();
  [[nodiscard]] bool IsRunning() const;

  static void CancelAll(GameObject& target);
  [[nodiscard]] static std::size_t RunningCount(Engine& engine);

 private:
  Tween(Handle<Component> driver, std::uint64_t id) : driver_(std::move(driver)), id_(id) {}

  Handle<Component> driver_;
  std::uint64_t id_ = 0;
};

}  // namespace zorv
