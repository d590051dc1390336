#pragma once
// Base of the components of which one instance lives for the whole run (the audio manager,
// the music manager, the analytics manager, the ad controller).
//
// The first one created claims `instance` and survives scene loads; a copy brought by a later
// scene load destroys its own object. `Instance()` finds or makes the one instance. A derived
// class that needs another moment or rule overrides the create hook and calls ClaimInstance.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/failure.h"
#include "platform/engine/handle.h"
#include "platform/engine/process_statics.h"

namespace zorv {

template <class T>
class GenericSingletonClass : public Component {
 public:
  // The live instance; empty while there is none.
  static inline Handle<T> instance;

  // The live instance; else an active one found in the loaded scenes; else a new object
  // named after T carrying one. nullptr only without a running engine.
  [[nodiscard]] static T* Instance() {
    if (instance) return instance.Get();
    Engine* engine = Engine::Current();
    ZORV_GUARD(engine != nullptr, nullptr);
    if (T* found = engine->FindObjectOfType<T>()) {
      instance = found->template HandleAs<T>();
      return found;
    }
    GameObject& object = engine->CreateObject(DisplayTypeName(typeid(T)));
    T& made = object.AddComponent<T>();
    // The create hook has claimed it when the object is active; make sure either way.
    if (!instance) instance = made.template HandleAs<T>();
    return instance.Get();
  }

 protected:
  GenericSingletonClass() { (void)kResetRegistered; }

  [[nodiscard]] bool IsInstance() const noexcept {
    return static_cast<const Component*>(instance.Get()) == static_cast<const Component*>(this);
  }

  // Becomes the instance, or destroys this duplicate's object and returns false.
  bool ClaimInstance(bool surviveSceneLoads = true) {
    if (instance && !IsInstance()) {
      engine().Destroy(gameObject());
      return false;
    }
    instance = HandleAs<T>();
    if (surviveSceneLoads) engine().DontDestroyOnLoad(gameObject());
    return true;
  }

  void ReleaseInstance() noexcept {
    if (IsInstance()) instance.Reset();
  }

 private:
  void OnCreate() override { ClaimInstance(); }
  void OnDestroy() override { ReleaseInstance(); }

  // A new Engine is a new process: the instance starts empty again.
  static inline const bool kResetRegistered = ProcessStatics::Register(
      [] { instance.Reset(); },
      [] { return DisplayTypeName(typeid(T)) + "::instance " + (instance.Raw() ? "set" : "empty"); });
};

}  // namespace zorv
