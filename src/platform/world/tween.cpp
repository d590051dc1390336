/*
 * Animates transforms from one list of entries held by a driver component, which is found through
 * the engine's services. Starting a tween records the target's current pose and appends an entry;
 * the caller gets back a driver handle and an id, with which it can later cancel or query that
 * entry. Each update advances the entries, writes the pose and runs completion calls. Entries are
 * only marked done along the way and leave the list at the end of the update.
 */
#include "platform/world/tween.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"

namespace zorv {

float EaseValue(Ease ease, float t) noexcept {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return t * (2.0f - t);
    // The formula alone ends short of the target: at t = 1 it gives 1 - 2^-10, about 0.999, so the
    // end is returned explicitly. Halfway it is already at 1 - 2^-5 = 0.96875.
    case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
  }
  return t;
}

namespace {

enum class TweenKind { MoveLocal, Move, RotateBy };

struct TweenEntry {
  std::uint64_t id = 0;
  Handle<GameObject> target;
  TweenKind kind = TweenKind::MoveLocal;
  Vec3 from;  // start position
  Vec3 to;    // end position, or the Euler turn
  Quat fromRotation;
  double duration = 0;
  double elapsed = 0;
  std::uint64_t startFrame = 0;
  TweenOptions options;
  bool done = false;
};

class TweenDriver final : public Component {
 public:
  std::uint64_t Add(TweenEntry entry) {
    // Ids start at 1, so the id 0 of a default Tween matches no entry.
    entry.id = nextId_++;
    entry.startFrame = engine().clock().FrameCount();
    entries_.push_back(std::move(entry));
    return entries_.back().id;
  }
  // Marks the entry instead of erasing it, because a completion call may cancel tweens while
  // OnUpdate is walking the list by index.
  void Cancel(std::uint64_t id) {
    for (auto& e : entries_)
      if (e.id == id) e.done = true;
  }
  void CancelAll(const GameObject& target) {
    for (auto& e : entries_)
      if (e.target.Get() == &target) e.done = true;
  }
  [[nodiscard]] bool Running(std::uint64_t id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const TweenEntry& e) { return e.id == id && !e.done && e.target; });
  }
  [[nodiscard]] std::size_t Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const TweenEntry& e) { return !e.done && e.target; }));
  }

 private:
  // Moving out here rather than at creation also covers a driver made while a scene is being
  // built: its hooks wait for the scene, and only then is it taken out of it.
  void OnCreate() override { engine().DontDestroyOnLoad(gameObject()); }

  // Writes an absolute pose worked out from the start values, so rounding does not build up over
  // frames. When two moves run on one object, the later entry in the list overwrites the earlier
  // one.
  static void Apply(TweenEntry& e, float p, bool finished) {
    Transform& t = e.target->transform();
    switch (e.kind) {
      case TweenKind::MoveLocal: t.SetLocalPosition(finished ? e.to : Lerp(e.from, e.to, p)); break;
      case TweenKind::Move: t.SetPosition(finished ? e.to : Lerp(e.from, e.to, p)); break;
      // Scales the angles rather than blending two rotations: a 360 degree turn at p = 0.25 stands
      // at 90 degrees, while its start and end rotations are the same pose. Multiplying on the
      // right turns about the object's own axes.
      case TweenKind::RotateBy: t.SetLocalRotation(e.fromRotation * Quat::Euler(e.to * p)); break;
    }
  }

  void OnUpdate() override {
    const Clock& clock = engine().clock();
    const std::uint64_t frame = clock.FrameCount();
    // Index loop: a completion call may start tweens, which land at the end of the list.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].done || entries_[i].startFrame == frame) continue;
      // Must come before Apply, which follows the target handle unchecked.
      if (!entries_[i].target) {
        entries_[i].done = true;
        continue;
      }
      TweenEntry& e = entries_[i];
      e.elapsed += e.options.ignoreTimeScale ? clock.UnscaledDeltaTime() : clock.DeltaTime();
      // A zero or negative duration finishes on its first step and never reaches the division
      // below. The small tolerance absorbs rounding in the sum: ten double steps of 0.1 add up to
      // just under 1.0 and would otherwise cost an extra frame.
      const bool finished = e.duration <= 0 || e.elapsed + 1e-9 >= e.duration;
      const float p = finished ? 1.0f : EaseValue(e.options.ease, static_cast<float>(e.elapsed / e.duration));
      Apply(e, p, finished);
      if (finished) {
        // Marked before the completion call, so code inside it already sees this tween as not
        // running.
        e.done = true;
        // Moved to a local because a tween started inside the call can reallocate entries_, which
        // would destroy the function while it runs.
        auto onComplete = std::move(e.options.onComplete);
        if (onComplete) onComplete();  // may grow entries_: `e` is not used after this
      }
    }
    std::erase_if(entries_, [](const TweenEntry& e) { return e.done; });
  }

  std::vector<TweenEntry> entries_;
  std::uint64_t nextId_ = 1;
};

// The engine's driver object, made on the first tween.
struct TweenDriverRef {
  Handle<TweenDriver> driver;
};

// Looks up without creating, so cancelling or counting tweens on an engine that has had none does
// not make a driver.
TweenDriver* FindDriver(Engine& engine) {
  const TweenDriverRef* ref = engine.services().Find<TweenDriverRef>();
  return ref ? ref->driver.Get() : nullptr;
}

TweenDriver& DriverFor(Engine& engine) {
  if (TweenDriver* d = FindDriver(engine)) return *d;
  auto& driver = engine.CreateObject("[Tweens]").AddComponent<TweenDriver>();
  engine.services().GetOrCreate<TweenDriverRef>().driver = driver.HandleAs<TweenDriver>();
  return driver;
}

// Starts one entry from the target's pose now.
std::pair<Handle<Component>, std::uint64_t> StartEntry(GameObject& target, TweenKind kind, const Vec3& to,
                                                       double duration, TweenOptions options) {
  TweenDriver& d = DriverFor(target.engine());
  TweenEntry e;
  e.target = target.GetHandle();
  e.kind = kind;
  // World position for Move, local for the rest, matching the setter Apply uses. It is read at the
  // start call, so a position set before the first step is overwritten by that step.
  e.from = kind == TweenKind::Move ? target.transform().Position() : target.transform().LocalPosition();
  e.fromRotation = target.transform().LocalRotation();
  e.to = to;
  e.duration = duration;
  e.options = std::move(options);
  return {d.GetHandle(), d.Add(std::move(e))};
}

}  // namespace

Tween Tween::MoveLocal(GameObject& target, const Vec3& to, double duration, TweenOptions options) {
  auto [driver, id] = StartEntry(target, TweenKind::MoveLocal, to, duration, std::move(options));
  return Tween(std::move(driver), id);
}

Tween Tween::Move(GameObject& target, const Vec3& to, double duration, TweenOptions options) {
  auto [driver, id] = StartEntry(target, TweenKind::Move, to, duration, std::move(options));
  return Tween(std::move(driver), id);
}

Tween Tween::RotateBy(GameObject& target, const Vec3& eulerDegrees, double duration, TweenOptions options) {
  auto [driver, id] = StartEntry(target, TweenKind::RotateBy, eulerDegrees, duration, std::move(options));
  return Tween(std::move(driver), id);
}

void Tween::Cancel() {
  if (auto d = driver_.As<TweenDriver>()) d->Cancel(id_);
}

bool Tween::IsRunning() const {
  auto d = driver_.As<TweenDriver>();
  return d && d->Running(id_);
}

void Tween::CancelAll(GameObject& target) {
  if (TweenDriver* d = FindDriver(target.engine())) d->CancelAll(target);
}

std::size_t Tween::RunningCount(Engine& engine) {
  const TweenDriver* d = FindDriver(engine);
  return d ? d->Count() : 0;
}

}  // namespace zorv
