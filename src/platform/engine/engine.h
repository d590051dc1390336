#pragma once
// The engine: one per "process". Owns the clock, scenes, objects, the scheduler of timed
// sequences, resources, the log, the event bus, the random source and the services, and runs
// frames in a fixed order:
//   frame-start service hooks -> scene load (requested last frame) -> start hooks ->
//   service phase -> fixed steps -> per-frame hooks -> timed sequences and delayed calls due ->
//   late per-frame hooks -> overlay-begin service hooks -> overlay hooks ->
//   end-of-frame sequences -> deferred destruction -> frame-end service hooks
// (the progress store writes what changed at frame start and end; see ServiceHooks).
#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/clock.h"
#include "platform/engine/component.h"
#include "platform/engine/event_bus.h"
#include "platform/engine/failure.h"
#include "platform/engine/game_object.h"
#include "platform/engine/hook_dispatch.h"
#include "platform/engine/log.h"
#include "platform/engine/moved_list.h"
#include "platform/engine/object_index.h"
#include "platform/engine/random.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/service_registry.h"

namespace zorv {

// Services above the engine that it offers a shortcut to; each is defined with the services
// (src/platform/services/engine_services.cpp), so the engine needs neither.
class Overlay;
class ProgressStore;

struct EngineSettings {
  double frameStep = 1.0 / 60.0;  // simulated seconds per frame
  double fixedStep = 0.02;        // physics step
  std::uint64_t seed = 1;
  int backgroundLoadFrames = 1;  // frames a background scene load takes before it can activate
};

class Engine {
 public:
  using SceneBuilder = std::function<void(Engine&)>;

  explicit Engine(EngineSettings settings = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of the running process, for the game's static operations.
  [[nodiscard]] static Engine* Current() noexcept { return current_; }

  [[nodiscard]] Clock& clock() noexcept { return clock_; }
  [[nodiscard]] Log& log() noexcept { return log_; }
  [[nodiscard]] EventBus& events() noexcept { return events_; }
  [[nodiscard]] Random& random() noexcept { return random_; }
  [[nodiscard]] Resources& resources() noexcept { return resources_; }
  [[nodiscard]] Scheduler& scheduler() noexcept { return scheduler_; }
  // The progress store service, created (and its events and errors wired to this engine's) on
  // first use.
  [[nodiscard]] ProgressStore& store() { return storeSerial_ == services_.Serial() ? *store_ : FindStore(); }
  [[nodiscard]] Application& application() noexcept { return app_; }
  // The overlay service, created on first use and drawing on the device service's screen.
  [[nodiscard]] Overlay& overlay() { return overlaySerial_ == services_.Serial() ? *overlay_ : FindOverlay(); }
  // Services live here and end with the engine (after its objects, before its log).
  [[nodiscard]] ServiceRegistry& services() noexcept { return services_; }
  [[nodiscard]] const EngineSettings& settings() const noexcept { return settings_; }

  // Frames. RunFrame(delta) advances real time by delta (the wall-clock mode).
  void RunFrame() { RunFrame(settings_.frameStep); }
  void RunFrame(double realDelta);
  void RunFrames(std::uint64_t count);
  // Runs frames until real time has advanced by at least `seconds`.
  void RunSeconds(double seconds);

  // Objects. A new root goes to the scene being built, else the active scene.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Copies a registered template; a missing path logs and returns nullptr.
  GameObject* Instantiate(std::string_view path, GameObject* parent = nullptr);
  void Destroy(GameObject& object, double delay = 0);
  void Destroy(Component& component);
  void DontDestroyOnLoad(GameObject& object);
  void UnloadUnusedResources();

  // Lookups across every loaded scene, depth first in load order.
  [[nodiscard]] GameObject* FindObject(std::string_view name, bool includeInactive = false) const;
  [[nodiscard]] GameObject* FindWithTag(std::string_view tag) const;
  [[nodiscard]] std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  // Keeps a list of the objects of this name through every change of the tree (creation,
  // renaming, moves, destruction), so that a name looked up every frame needs no walk.
  // Returns the list's id for KeptNamed.
  std::size_t KeepName(std::string_view name) const;
  // Every object of a kept name in the order of the name search, those inactive, being
  // destroyed or outside the loaded scenes included: the asker filters.
  [[nodiscard]] const std::vector<GameObject*>& KeptNamed(std::size_t id) const;
  // The same into a list the caller keeps (cleared first), for lookups made every frame.
  void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  // Served from an index of the components of each asked-for type, in creation order.
  template <class T>
  [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& [c, index] : OfType(&TypeKey<T>::kKey, &IsA<T>))
      if (!c->destroyRequested_ && (includeInactive || c->live_)) return As<T>(c);
    return nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& [c, index] : OfType(&TypeKey<T>::kKey, &IsA<T>))
      if (!c->destroyRequested_ && (includeInactive || c->live_)) out.push_back(As<T>(c));
    return out;
  }
  // Changes whenever an object is created, renamed, moved, asked to be destroyed or destroyed,
  // or a scene loads: what was found by name or place before is still right while it holds.
  [[nodiscard]] std::uint64_t TreeSerial() const noexcept { return index_.TreeSerial(); }
  // Objects whose watched transforms moved since the list was last taken (see Transform::Watch),
  // null for those destroyed since. Taking it starts a new epoch: the next move lists again.
  void TakeMoved(std::vector<GameObject*>& out) { moved_.Take(out); }
  [[nodiscard]] const std::uint64_t* MovedEpoch() const noexcept { return moved_.Epoch(); }
  [[nodiscard]] std::size_t MovedCount() const noexcept { return moved_.Count(); }
  std::uint32_t ListMoved(GameObject& o) { return moved_.List(o); }
  void UnlistMoved(std::uint32_t at) noexcept { moved_.Unlist(at); }
  // Visits every object of the loaded scenes (the persistent one last), depth first.
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;

  // Scenes: the build list and single-mode loads that take effect at the next frame.
  void AddScene(std::string name, SceneBuilder builder);
  [[nodiscard]] int SceneCountInBuild() const noexcept { return static_cast<int>(build_.size()); }
  [[nodiscard]] std::string SceneNameAt(int buildIndex) const;
  [[nodiscard]] int BuildIndexOf(std::string_view name) const;
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildIndex);
  std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
  [[nodiscard]] const Scene* ActiveScene() const noexcept { return active_; }
  [[nodiscard]] std::string ActiveSceneName() const { return active_ ? active_->Name() : std::string(); }
  [[nodiscard]] int LastLoadedBuildIndex() const noexcept { return lastLoadedIndex_; }
  [[nodiscard]] const std::vector<std::unique_ptr<Scene>>& LoadedScenes() const noexcept { return scenes_; }
  [[nodiscard]] const Scene& PersistentScene() const noexcept { return *persistent_; }
  std::size_t OnSceneLoaded(std::function<void(const Scene&)> fn);
  [[nodiscard]] bool HasPendingLoad() const noexcept { return !loads_.empty(); }

  // Application notifications, delivered to every live component.
  void SetPaused(bool paused);
  void SetFocus(bool focused);
  void Quit();
  [[nodiscard]] bool QuitRequested() const noexcept { return app_.QuitRequested(); }

  // Delivers a contact to every live component of the target (physics calls this for both sides).
  void DeliverContact(GameObject& target, ContactEvent event, const Contact& contact);

  // Systems that run after the fixed-step hooks of each physics step (physics, contacts).
  void AddFixedStepSystem(std::function<void()> system) { fixedSystems_.push_back(std::move(system)); }

  [[nodiscard]] std::size_t ComponentCount() const noexcept { return dispatch_.Count(); }

 private:
  friend class GameObject;
  friend class Component;

  // The lookups' indexes live in index_; these keep the type templates above and the tree's
  // changes (told by GameObject) in one place.
  using TypeEntries = ObjectIndex::TypeEntries;
  template <class T>
  static bool IsA(const Component& c) noexcept {
    return dynamic_cast<const T*>(&c) != nullptr;
  }
  // An entry of a type's list is a T: a derived type needs no second dynamic cast.
  template <class T>
  static T* As(Component* c) noexcept {
    if constexpr (std::is_base_of_v<Component, T>) {
      return static_cast<T*>(c);
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  // A key per type: the address of a per-type constant, hashed and compared as a pointer.
  template <class T>
  struct TypeKey {
    static constexpr char kKey = 0;
  };
  const TypeEntries& OfType(const void* type, bool (*matches)(const Component&)) const {
    return index_.OfType(type, matches, dispatch_.Slots());
  }
  void Retag(GameObject& o, const std::string& to) {
    if (o.life_->alive) index_.Retag(o, to);
  }
  void Untag(GameObject& o) { index_.Untag(o); }
  void Named(GameObject& o) { index_.Named(o); }
  void Unnamed(GameObject& o) { index_.Unnamed(o); }
  void TreeMoved() noexcept { index_.TreeMoved(); }
  void TreeChanged() noexcept { index_.TreeChanged(); }
  void ActiveChanged() noexcept { index_.ActiveChanged(); }

  // Lifecycle plumbing.
  void Register(Component& c);
  void Awaken(GameObject& o);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void OnActivated(GameObject& o);
  void OnDeactivated(GameObject& o);
  void RunStarts();
  void DestroyNow(GameObject& o);
  void DestroyComponentNow(Component& c);
  void FlushDestroyQueue();
  void ProcessLoads();
  void PerformLoad(const SceneLoad& load);
  void Broadcast(const char* hook, const std::function<void(Component&)>& fn);
  void Compact();

  static Engine* current_;

  EngineSettings settings_;
  Log log_;
  EventBus events_;
  Clock clock_;
  Random random_;
  Resources resources_;
  Application app_;
  ServiceRegistry services_;

  struct BuildEntry {
    std::string name;
    SceneBuilder builder;
  };
  std::vector<BuildEntry> build_;
  // Declared before the scenes, so that it outlives every object that may be listed.
  MovedList moved_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* active_ = nullptr;
  Scene* building_ = nullptr;
  int deferDepth_ = 0;  // while building a scene or a template copy, hooks wait for the whole tree
  int lastLoadedIndex_ = -1;
  std::deque<std::shared_ptr<SceneLoad>> loads_;
  std::vector<std::pair<std::size_t, std::function<void(const Scene&)>>> sceneLoaded_;
  std::size_t nextListenerId_ = 1;

  HookDispatch dispatch_;
  void Refresh(const Component& c) noexcept { dispatch_.Refresh(c); }
  template <std::uint8_t kHook, class Call>
  void Walk(const char* hook, Call call) {
    dispatch_.Walk<kHook>(call, [this, hook](const Component& c) { HookFailed(c, hook); });
  }
  // The failure boundary of every hook: an exception is logged with the component and its
  // object, and the run goes on. Free on the path that does not throw.
  template <class Call>
  void Hook(Component& c, const char* hook, Call&& call) noexcept {
    try {
      call();
    } catch (...) {
      HookFailed(c, hook);
    }
  }
  void HookFailed(const Component& c, const char* hook) noexcept;
  // The same for the engine's own callbacks (systems, scene builders and listeners).
  // (The place reads "<what><name>", put together only on a failure.)
  template <class Call>
  void Guard(std::string_view what, std::string_view name, Call&& call) noexcept {
    try {
      call();
    } catch (...) {
      GuardedCallFailed(what, name);
    }
  }
  void GuardedCallFailed(std::string_view what, std::string_view name) noexcept;
  // The shortcuts' lookups, kept until the registry changes: the overlay is asked for by every
  // draw call.
  ProgressStore& FindStore();
  Overlay& FindOverlay();

  std::vector<Handle<Component>> pendingStart_;
  std::vector<Handle<GameObject>> destroyObjects_;
  std::vector<Handle<Component>> destroyComponents_;
  std::vector<std::function<void()>> fixedSystems_;
  double fixedAccumulator_ = 0;
  ObjectIndex index_{scenes_, persistent_};
  ProgressStore* store_ = nullptr;
  std::uint64_t storeSerial_ = ~std::uint64_t{0};
  Overlay* overlay_ = nullptr;
  std::uint64_t overlaySerial_ = ~std::uint64_t{0};

  // Declared last: destroyed first, so no sequence outlives the objects it points at.
  Scheduler scheduler_;
};

}  // namespace zorv
