#pragma once
// Base of every behaviour attached to an object. The engine drives the lifecycle through
// private hooks with empty defaults; a component overrides only what it needs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/engine/handle.h"
#include "platform/engine/sequence.h"

namespace zorv {

class Engine;
class GameObject;

// A physics contact or trigger overlap as delivered to the components of both objects.
enum class ContactEvent {
  CollisionEnter,
  CollisionStay,
  CollisionExit,
  TriggerEnter,
  TriggerStay,
  TriggerExit,
  CollisionEnter2D,
  CollisionStay2D,
  CollisionExit2D,
  TriggerEnter2D,
  TriggerStay2D,
  TriggerExit2D,
};

struct Contact {
  Handle<GameObject> other;
  float pointX = 0, pointY = 0, pointZ = 0;
};
class Transform;
class Log;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  [[nodiscard]] GameObject& gameObject() const noexcept { return *object_; }
  [[nodiscard]] Transform& transform() const noexcept;
  [[nodiscard]] Engine& engine() const noexcept;
  [[nodiscard]] Log& log() const noexcept;

  [[nodiscard]] bool Enabled() const noexcept { return enabled_; }
  void SetEnabled(bool enabled);
  [[nodiscard]] bool IsActiveAndEnabled() const noexcept { return live_; }
  [[nodiscard]] bool Started() const noexcept { return started_; }
  [[nodiscard]] bool DestroyRequested() const noexcept { return destroyRequested_; }

  // Starts a timed sequence owned by this component. Needs an active object.
  SequenceId StartSequence(Sequence seq);
  void StopSequence(SequenceId id);
  void StopAllSequences();

  // Delayed calls in game time; they end with the component.
  void Invoke(std::function<void()> fn, double delay);
  void InvokeRepeating(std::function<void()> fn, double delay, double rate);
  void CancelInvoke();
  [[nodiscard]] bool IsInvoking() const;

  [[nodiscard]] Handle<Component> GetHandle() const { return Handle<Component>(const_cast<Component*>(this), life_); }
  template <class T>
  [[nodiscard]] Handle<T> HandleAs() const {
    return GetHandle().template As<T>();
  }
  template <class T>
  [[nodiscard]] T* GetComponent() const;

 private:
  friend class Engine;
  friend class GameObject;
  friend class HookDispatch;
  friend class ObjectIndex;

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() { hooks_ &= ~kHookUpdate; }
  virtual void OnLateUpdate() { hooks_ &= ~kHookLateUpdate; }
  virtual void OnFixedUpdate() { hooks_ &= ~kHookFixedUpdate; }
  virtual void OnOverlay() { hooks_ &= ~kHookOverlay; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnCollisionEnter(const Contact&) {}
  virtual void OnCollisionStay(const Contact&) {}
  virtual void OnCollisionExit(const Contact&) {}
  virtual void OnTriggerEnter(const Contact&) {}
  virtual void OnTriggerStay(const Contact&) {}
  virtual void OnTriggerExit(const Contact&) {}
  virtual void OnCollisionEnter2D(const Contact&) {}
  virtual void OnCollisionStay2D(const Contact&) {}
  virtual void OnCollisionExit2D(const Contact&) {}
  virtual void OnTriggerEnter2D(const Contact&) {}
  virtual void OnTriggerStay2D(const Contact&) {}
  virtual void OnTriggerExit2D(const Contact&) {}

  // The empty defaults above clear their bit when first called, so the frame loop stops
  // calling hooks that a component does not override (the hooks are private, so no
  // override can call the default itself).
  static constexpr std::uint8_t kHookUpdate = 1, kHookLateUpdate = 2, kHookFixedUpdate = 4, kHookOverlay = 8;

  GameObject* object_ = nullptr;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
  std::size_t index_ = 0;  // position in the engine's dispatch list
  std::uint8_t hooks_ = kHookUpdate | kHookLateUpdate | kHookFixedUpdate | kHookOverlay;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;  // enable hook called and disable hook not yet
  bool destroyRequested_ = false;
};

}  // namespace zorv
