/*
 * Advances the game frame by frame and carries objects from creation through their hooks to
 * destruction. Each frame finishes at most one scene load, starts waiting components, then runs
 * fixed steps, updates, scheduled work and late updates before anything marked for destruction is
 * really removed. Enabling, starting and destroying go through handles and queues, because a hook
 * may create, disable or destroy what is being walked. While a scene or template is being built, a
 * depth counter holds hooks back until the whole tree stands.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/process_statics.h"

namespace zorv {

Engine* Engine::current_ = nullptr;

namespace {
// Keeps one slow frame from turning into a burst of physics steps.
constexpr int kMaxFixedStepsPerFrame = 8;
// Summed frame times can land a rounding error short of a whole step; the slack still counts that
// step as due in this frame.
constexpr double kStepSlack = 1e-9;
}  // namespace

Engine::Engine(EngineSettings settings)
    : settings_(settings),
      random_(settings.seed),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      scheduler_(clock_, log_) {
  assert(!current_ && "one engine per process");
  current_ = this;
  ProcessStatics::ResetAll();
  // Owners given to the scheduler must be components or null, since the pointer is cast back here.
  // Null marks the engine's own work, such as a delayed Destroy.
  scheduler_.SetOwnerName([](const void* owner) {
    return owner ? DescribeComponent(*static_cast<const Component*>(owner)) : std::string("the engine");
  });
  clock_.events_ = &events_;
  clock_.SetFixedDeltaTime(settings.fixedStep);
  app_.events_ = &events_;
  app_.quitHook_ = [this] { Quit(); };
  // Log lines are passed on as events; the listener check saves building the strings when nobody
  // would receive them.
  log_.AddListener([this](LogLevel level, std::string_view text) {
    if (events_.HasListeners())
      events_.Emit("log", {{"level", std::string(LogLevelName(level))}, {"text", std::string(text)}});
  });
  // The scene that exists before the first load, so objects always have a home.
  scenes_.push_back(std::make_unique<Scene>("", -1));
  active_ = scenes_.back().get();
}

// Building the report can itself throw, for example when memory runs out. That second exception is
// swallowed, because letting it leave a noexcept function would end the process.
void Engine::HookFailed(const Component& c, const char* hook) noexcept {
  try {
    ReportException(log_, std::string(hook) + " of " + DescribeComponent(c));
  } catch (...) {
  }
}

void Engine::GuardedCallFailed(std::string_view what, std::string_view name) noexcept {
  try {
    ReportException(log_, std::string(what) + std::string(name));
  } catch (...) {
  }
}

Engine::~Engine() {
  // No object counts as listed while the scenes go.
  moved_.Forget();
  // Ending the process empties every handle into it, wherever the handle is kept.
  for (Component* c : dispatch_.Slots())
    if (c) c->life_->alive = false;
  // Every life token is cleared before the members are torn down, so a destructor that checks a
  // handle to another object finds it empty, not dangling. This walk calls neither OnDisable nor
  // OnDestroy.
  std::vector<GameObject*> stack;
  for (const auto& scene : scenes_)
    for (const auto& r : scene->roots_) stack.push_back(r.get());
  for (const auto& r : persistent_->roots_) stack.push_back(r.get());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->life_->alive = false;
    for (const auto& c : o->components_) c->life_->alive = false;
    for (const auto& ch : o->children_) stack.push_back(ch.get());
  }
  // The pointer is cleared only if it still names this engine, so another one that has taken its
  // place is left alone.
  if (current_ == this) current_ = nullptr;
}

// ---- frames ---------------------------------------------------------------

void Engine::RunFrame(double realDelta) {
  // Changes made between frames (a press, a scenario's set) are committed before the next
  // frame starts, so none waits on a frame that a kill may cut short.
  services_.RunHooks(&ServiceHooks::OnFrameStart, ServiceHooks::kFrameStart, "OnFrameStart", *this);
  if (clock_.frameCount_ == 0) {
    clock_.frameCount_ = 1;  // the first frame happens at time zero
  } else {
    clock_.Advance(realDelta);
  }
  scheduler_.BeginFrame();

  // Loads come before starts, so components awakened by a new scene get OnStart in this same
  // frame, ahead of its fixed steps and updates.
  ProcessLoads();
  RunStarts();
  services_.RunServicePhase(*this);

  fixedAccumulator_ += clock_.DeltaTime();
  const double fixed = clock_.FixedDeltaTime();
  // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 into the next frame. A
  // short frame may run none.
  for (int steps = 0; fixedAccumulator_ + kStepSlack >= fixed && steps < kMaxFixedStepsPerFrame; ++steps) {
    fixedAccumulator_ -= fixed;
    Walk<Component::kHookFixedUpdate>("OnFixedUpdate", [](Component& c) { c.OnFixedUpdate(); });
    for (auto& system : fixedSystems_) Guard("a fixed-step system", {}, system);
  }
  // Reached with more than a step left only when the cap stopped the loop. A frame of 0.5 at a
  // step of 0.02 runs eight steps, and the remaining 0.34 is dropped, so physics falls behind real
  // time instead of chasing it.
  if (fixedAccumulator_ > fixed) fixedAccumulator_ = 0;

  Walk<Component::kHookUpdate>("OnUpdate", [](Component& c) { c.OnUpdate(); });
  // Scheduled work runs between the two walks: it sees what OnUpdate changed, and OnLateUpdate
  // sees what it changed in turn.
  scheduler_.RunDue();
  Walk<Component::kHookLateUpdate>("OnLateUpdate", [](Component& c) { c.OnLateUpdate(); });
  services_.RunHooks(&ServiceHooks::OnOverlayBegin, ServiceHooks::kOverlayBegin, "OnOverlayBegin", *this);
  Walk<Component::kHookOverlay>("OnOverlay", [](Component& c) { c.OnOverlay(); });
  scheduler_.RunEndOfFrame();
  // Objects marked during the frame stay in memory until here, so the walks above never have one
  // freed under them by Destroy. Compaction follows because the flush is what vacates slots.
  FlushDestroyQueue();
  Compact();
  // Whatever the frame changed is on disk before the next one starts: a killed game loses at
  // most the frame it was in.
  services_.RunHooks(&ServiceHooks::OnFrameEnd, ServiceHooks::kFrameEnd, "OnFrameEnd", *this);
}

void Engine::RunFrames(std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) RunFrame();
}

void Engine::RunSeconds(double seconds) {
  // The small allowance keeps rounding in the summed clock from adding one more frame at the end.
  const double end = clock_.RealTime() + seconds - 1e-9;
  // The opening frame does not advance the clock, so it comes on top of the requested time, and a
  // fresh engine runs it even for zero seconds.
  if (clock_.frameCount_ == 0) RunFrame();
  while (clock_.RealTime() < end) RunFrame();
}

// ---- lifecycle ------------------------------------------------------------

void Engine::Register(Component& c) { index_.Register(c, dispatch_.Add(c)); }

// The live flag is set before the hook, so enabling again from inside OnEnable does nothing. A
// component switched off and on before its start is queued twice, and RunStarts skips the second
// entry.
void Engine::EnableComponent(Component& c) {
  if (c.live_ || c.destroyRequested_) return;
  c.live_ = true;
  Refresh(c);
  Hook(c, "OnEnable", [&] { c.OnEnable(); });
  if (!c.started_) pendingStart_.push_back(c.GetHandle());
}

// The flag drops first, so a nested disable returns at once. This does not stop sequences;
// OnDeactivated does that itself.
void Engine::DisableComponent(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  Refresh(c);
  Hook(c, "OnDisable", [&] { c.OnDisable(); });
}

// Works from the top down: each component gets OnCreate and then OnEnable before the next one is
// touched, and children follow their parent. An inactive object ends the descent, so its subtree
// stays asleep. The handle is tested again after hooks because they may have ended the object, and
// indexing copes with components added meanwhile.
void Engine::Awaken(GameObject& o) {
  if (!o.activeInHierarchy_ || o.destroyRequested_) return;
  auto self = o.GetHandle();
  for (std::size_t i = 0; self && o.activeInHierarchy_ && i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (!c.created_) {
      c.created_ = true;
      Hook(c, "OnCreate", [&] { c.OnCreate(); });
    }
    if (self && c.enabled_ && o.activeInHierarchy_) EnableComponent(c);
  }
  for (std::size_t i = 0; self && i < o.children_.size(); ++i) Awaken(*o.children_[i]);
}

void Engine::OnActivated(GameObject& o) {
  // During a build the activation is ignored, because Awaken visits the finished tree afterwards.
  if (deferDepth_ > 0) return;
  auto self = o.GetHandle();
  for (std::size_t i = 0; self && o.activeInHierarchy_ && i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (!c.created_) {
      c.created_ = true;
      Hook(c, "OnCreate", [&] { c.OnCreate(); });
    }
    if (self && c.enabled_ && o.activeInHierarchy_) EnableComponent(c);
  }
}

void Engine::OnDeactivated(GameObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    // Sequences are dropped before OnDisable, so a hook can reset state that a half-finished
    // sequence left behind, as ShakeCamera does with its pose.
    scheduler_.StopSequences(&c);
    DisableComponent(c);
  }
}

// The queue is swapped out before it is walked, because an OnStart may enable new components.
// Those are started in the next round; after eight rounds the rest waits for the next frame, so
// components that keep spawning others cannot hang this one.
void Engine::RunStarts() {
  for (int round = 0; round < 8 && !pendingStart_.empty(); ++round) {
    std::vector<Handle<Component>> due;
    due.swap(pendingStart_);
    for (auto& h : due) {
      Component* c = h.Get();
      // A component disabled before its turn loses its place here, and its next enable queues it
      // again.
      if (!c || c->started_ || !c->live_) continue;
      c->started_ = true;
      Refresh(*c);
      Hook(*c, "OnStart", [c] { c->OnStart(); });
    }
  }
}

void Engine::Broadcast(const char* hook, const std::function<void(Component&)>& fn) {
  // The size is read anew each time, so live components registered by a hook are reached as well.
  // Vacated slots read as null.
  for (std::size_t i = 0; i < dispatch_.Slots().size(); ++i) {
    Component* c = dispatch_.At(i);
    if (c && c->live_) Hook(*c, hook, [&] { fn(*c); });
  }
}

void Engine::SetPaused(bool paused) {
  app_.paused_ = paused;
  Broadcast("OnApplicationPause", [paused](Component& c) { c.OnApplicationPause(paused); });
  // Services come after the components, so whatever those changed in their pause hook is already
  // in place. Resuming is not passed to services here.
  if (paused) services_.RunHooks(&ServiceHooks::OnPause, ServiceHooks::kPause, "OnPause", *this);
}

void Engine::SetFocus(bool focused) {
  app_.focused_ = focused;
  Broadcast("OnApplicationFocus", [focused](Component& c) { c.OnApplicationFocus(focused); });
}

void Engine::Quit() {
  // The flag is set before any hook runs, so a component that asks to quit from its own quit hook
  // does not start a second round.
  if (app_.quitRequested_) return;
  app_.quitRequested_ = true;
  Broadcast("OnApplicationQuit", [](Component& c) { c.OnApplicationQuit(); });
  services_.RunHooks(&ServiceHooks::OnQuit, ServiceHooks::kQuit, "OnQuit", *this);  // the store's last flush
  events_.Emit("quit", {});
}

// Reaches only the target's own live components, not its parents or children. Telling the other
// object of the pair takes a separate call.
void Engine::DeliverContact(GameObject& target, ContactEvent event, const Contact& contact) {
  auto self = target.GetHandle();
  for (std::size_t i = 0; self && i < target.components_.size(); ++i) {
    Component& c = *target.components_[i];
    if (!c.live_) continue;
    switch (event) {
      case ContactEvent::CollisionEnter: Hook(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(contact); }); break;
      case ContactEvent::CollisionStay: Hook(c, "OnCollisionStay", [&] { c.OnCollisionStay(contact); }); break;
      case ContactEvent::CollisionExit: Hook(c, "OnCollisionExit", [&] { c.OnCollisionExit(contact); }); break;
      case ContactEvent::TriggerEnter: Hook(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(contact); }); break;
      case ContactEvent::TriggerStay: Hook(c, "OnTriggerStay", [&] { c.OnTriggerStay(contact); }); break;
      case ContactEvent::TriggerExit: Hook(c, "OnTriggerExit", [&] { c.OnTriggerExit(contact); }); break;
      case ContactEvent::CollisionEnter2D: Hook(c, "OnCollisionEnter2D", [&] { c.OnCollisionEnter2D(contact); }); break;
      case ContactEvent::CollisionStay2D: Hook(c, "OnCollisionStay2D", [&] { c.OnCollisionStay2D(contact); }); break;
      case ContactEvent::CollisionExit2D: Hook(c, "OnCollisionExit2D", [&] { c.OnCollisionExit2D(contact); }); break;
      case ContactEvent::TriggerEnter2D: Hook(c, "OnTriggerEnter2D", [&] { c.OnTriggerEnter2D(contact); }); break;
      case ContactEvent::TriggerStay2D: Hook(c, "OnTriggerStay2D", [&] { c.OnTriggerStay2D(contact); }); break;
      case ContactEvent::TriggerExit2D: Hook(c, "OnTriggerExit2D", [&] { c.OnTriggerExit2D(contact); }); break;
    }
  }
}

// ---- objects --------------------------------------------------------------

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
  if (parent) return parent->AddChild(std::move(name));
  Scene* target = building_ ? building_ : active_;
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  TreeChanged();
  GameObject& ref = *obj;
  ref.scene_ = target;
  target->roots_.push_back(std::move(obj));
  return ref;
}

GameObject* Engine::Instantiate(std::string_view path, GameObject* parent) {
  const Resources::Builder* builder = resources_.Find(path);
  if (!builder) {
    log_.Error("Resource not found: " + std::string(path));
    return nullptr;
  }
  // The copy is named after the last part of its path: "cars/red/Van" gives "Van", and a path
  // without a slash is used whole.
  auto slash = path.rfind('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // Build the whole copy before any of its hooks run, as a loaded template would be.
  ++deferDepth_;
  GameObject& obj = CreateObject(std::move(name), parent);
  auto handle = obj.GetHandle();
  Guard("the template ", path, [&] { (*builder)(obj); });
  --deferDepth_;
  // A copy made inside another build is left asleep here, and one parented into the outer tree
  // wakes with it. Waking runs hooks, which is why the result is read from the handle and may be
  // null.
  if (handle && deferDepth_ == 0) Awaken(obj);
  return handle.Get();
}

void Engine::Destroy(GameObject& object, double delay) {
  if (object.destroyRequested_) return;
  if (delay > 0) {
    auto h = object.GetHandle();
    // The delay has no owner, so it outlives the component that asked for it. It holds a handle,
    // so an object that is gone by then is simply passed over.
    scheduler_.Delay(nullptr, delay, [this, h] {
      if (h) Destroy(*h.Get());
    });
    return;
  }
  // Only marks and queues: the handle stays valid until the flush, and the flag keeps repeated
  // calls from queueing the object twice.
  object.destroyRequested_ = true;
  TreeChanged();
  destroyObjects_.push_back(object.GetHandle());
}

void Engine::Destroy(Component& component) {
  if (component.destroyRequested_) return;
  component.destroyRequested_ = true;
  component.object_->ComponentsChanged();
  destroyComponents_.push_back(component.GetHandle());
}

void Engine::DontDestroyOnLoad(GameObject& object) {
  // Survival applies to whole trees, so marking a child moves its root and everything below it.
  GameObject* root = &object.Root();
  Scene* from = root->scene_;
  if (from == persistent_.get() || !from) return;
  auto& roots = from->roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [root](const auto& p) { return p.get() == root; });
  if (it == roots.end()) return;
  persistent_->roots_.push_back(std::move(*it));
  roots.erase(it);
  // The scene pointer must follow the move, because DestroyNow uses it to find the list that owns
  // a root.
  root->SetSceneRecursive(persistent_.get());
  TreeMoved();
}

void Engine::UnloadUnusedResources() {
  // Frees nothing itself; it counts the request and announces it.
  ++resources_.unloads_;
  events_.Emit("unload", {});
}

void Engine::DestroyNow(GameObject& root) {
  TreeChanged();
  // Collect the subtree first: hooks below may touch other objects.
  std::vector<GameObject*> all;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    all.push_back(o);
    for (auto& ch : o->children_) stack.push_back(ch.get());
  }
  // The whole subtree is flagged before the first hook, so no hook can enable one of its
  // components again or queue part of it for another destruction.
  for (GameObject* o : all) {
    o->destroyRequested_ = true;
    for (auto& c : o->components_) c->destroyRequested_ = true;
    o->ComponentsChanged();
  }
  // Each pass covers the whole subtree before the next begins: every OnDisable comes before the
  // first OnDestroy, while all objects still exist and their handles still resolve.
  for (GameObject* o : all)
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.live_) {
        c.live_ = false;
        Refresh(c);
        Hook(c, "OnDisable", [&] { c.OnDisable(); });
      }
    }
  for (GameObject* o : all)
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      scheduler_.StopOwner(&c);
      // A component that never woke has nothing to undo, so it gets no OnDestroy.
      if (c.created_) Hook(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
  for (GameObject* o : all) {
    o->life_->alive = false;
    Untag(*o);
    Unnamed(*o);
    for (auto& c : o->components_) {
      c->life_->alive = false;
      dispatch_.Vacate(*c);
      // Stopped a second time to catch work that an OnDestroy hook scheduled after the first stop.
      scheduler_.StopOwner(c.get());
    }
  }
  // Release the tree from wherever it hangs.
  std::unique_ptr<GameObject> owned;
  // Ownership moves to a local before the list entry is erased, so the tree is freed when the
  // function returns and its destructors never run in the middle of changing the list.
  auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &root; });
    if (it != list.end()) {
      owned = std::move(*it);
      list.erase(it);
    }
  };
  if (root.parent_) {
    take(root.parent_->children_);
  } else if (root.scene_) {
    take(root.scene_->roots_);
  }
}

void Engine::DestroyComponentNow(Component& c) {
  if (c.live_) {
    c.live_ = false;
    Refresh(c);
    Hook(c, "OnDisable", [&] { c.OnDisable(); });
  }
  // Same order as for a whole object: stop its work, run the hook, then stop again whatever the
  // hook began.
  scheduler_.StopOwner(&c);
  if (c.created_) Hook(c, "OnDestroy", [&] { c.OnDestroy(); });
  scheduler_.StopOwner(&c);
  c.life_->alive = false;
  dispatch_.Vacate(c);
  auto& list = c.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    c.object_->ComponentsChanged();
  }
}

void Engine::FlushDestroyQueue() {
  // Hooks may mark more for destruction, which lands in the emptied queues and is handled in the
  // next round. Past sixteen rounds the remainder waits for the next frame's flush.
  for (int round = 0; round < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
    std::vector<Handle<Component>> comps;
    comps.swap(destroyComponents_);
    for (auto& h : comps)
      if (Component* c = h.Get()) DestroyComponentNow(*c);
    std::vector<Handle<GameObject>> objs;
    objs.swap(destroyObjects_);
    for (auto& h : objs)
      if (GameObject* o = h.Get()) DestroyNow(*o);
  }
}

void Engine::Compact() {
  if (!dispatch_.WantsCompact()) return;
  // The type lists name slots: keep what is still there, renumbered after.
  index_.DropVacated(dispatch_.Slots());
  dispatch_.Compact();
  index_.Renumber();
}

// ---- lookups --------------------------------------------------------------

void Engine::ForEachObject(const std::function<void(GameObject&)>& fn) const { index_.ForEachObject(fn); }

GameObject* Engine::FindObject(std::string_view name, bool includeInactive) const {
  return index_.FindObject(name, includeInactive);
}

GameObject* Engine::FindWithTag(std::string_view tag) const { return index_.FindWithTag(tag); }

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  index_.FindAllWithTag(tag, out);
  return out;
}

void Engine::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  index_.FindAllWithTag(tag, out);
}

std::size_t Engine::KeepName(std::string_view name) const { return index_.KeepName(name); }

const std::vector<GameObject*>& Engine::KeptNamed(std::size_t id) const { return index_.KeptNamed(id); }

// ---- scenes ---------------------------------------------------------------

void Engine::AddScene(std::string name, SceneBuilder builder) {
  build_.push_back({std::move(name), std::move(builder)});
}

std::string Engine::SceneNameAt(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= SceneCountInBuild()) return {};
  return build_[static_cast<std::size_t>(buildIndex)].name;
}

int Engine::BuildIndexOf(std::string_view name) const {
  // With duplicate names the earliest entry wins, so later ones can be loaded only by index.
  for (std::size_t i = 0; i < build_.size(); ++i)
    if (build_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool Engine::LoadScene(std::string_view name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    log_.Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build list");
    return false;
  }
  return LoadScene(index);
}

bool Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= SceneCountInBuild()) {
    log_.Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    return false;
  }
  auto load = std::make_shared<SceneLoad>();
  load->buildIndex = buildIndex;
  load->name = SceneNameAt(buildIndex);
  // Only queued: the current scene plays on until ProcessLoads takes the entry in a later frame,
  // so true means accepted, not loaded.
  loads_.push_back(std::move(load));
  return true;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(std::string_view name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    log_.Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build list");
    return nullptr;
  }
  auto load = std::make_shared<SceneLoad>();
  load->buildIndex = index;
  load->name = std::string(name);
  load->background = true;
  // At least one frame is counted, even when the setting is zero or negative. The caller shares
  // the returned object to follow progress or hold back activation.
  load->framesLeft = std::max(1, settings_.backgroundLoadFrames);
  loads_.push_back(load);
  return load;
}

std::size_t Engine::OnSceneLoaded(std::function<void(const Scene&)> fn) {
  sceneLoaded_.emplace_back(nextListenerId_, std::move(fn));
  return nextListenerId_++;
}

void Engine::ProcessLoads() {
  if (loads_.empty()) return;
  // Only the front entry is considered, so loads keep their order and a background load still
  // waiting holds up those behind it.
  auto load = loads_.front();
  if (load->background) {
    if (load->framesLeft > 0) --load->framesLeft;
    int total = std::max(1, settings_.backgroundLoadFrames);
    // Progress stops at 0.9 until the scene is really switched: with ten frames in total and four
    // left it reads 0.54. The last tenth is added after PerformLoad.
    load->progress = 0.9f * static_cast<float>(total - load->framesLeft) / static_cast<float>(total);
    if (load->framesLeft > 0 || !load->allowSceneActivation) return;
  }
  // Removed before it is performed, so a load requested by one of the hooks below queues up behind
  // as usual. The local pointer keeps this one alive.
  loads_.pop_front();
  PerformLoad(*load);
  load->progress = 1.0f;
  load->isDone = true;
}

void Engine::PerformLoad(const SceneLoad& load) {
  auto next = std::make_unique<Scene>(load.name, load.buildIndex);
  Scene* scene = next.get();
  // Objects created while the old scenes wind down land in the new one.
  std::vector<std::unique_ptr<Scene>> old;
  old.swap(scenes_);
  scenes_.push_back(std::move(next));
  active_ = scene;
  for (auto& s : old) {
    while (!s->roots_.empty()) {
      GameObject* root = s->roots_.back().get();
      DestroyNow(*root);
      // DestroyNow normally takes the root out of the list itself. Should it still be there, it is
      // dropped here, since the loop ends only when the list is empty.
      if (!s->roots_.empty() && s->roots_.back().get() == root) s->roots_.pop_back();
    }
  }
  old.clear();
  TreeMoved();
  lastLoadedIndex_ = load.buildIndex;
  clock_.MarkSceneLoad();

  // Announced before any hook of the new scene runs, so observers see what follows in order.
  events_.Emit("scene", {{"name", load.name}});
  building_ = scene;
  ++deferDepth_;
  // A builder that throws leaves the part it built; the rest of the load goes on.
  Guard("the builder of scene ", load.name, [&] { build_[static_cast<std::size_t>(load.buildIndex)].builder(*this); });
  --deferDepth_;
  building_ = nullptr;

  // Handles, not pointers, because waking one root may run hooks that end or move another.
  std::vector<Handle<GameObject>> roots;
  roots.reserve(scene->roots_.size() + persistent_->roots_.size());
  for (auto& r : scene->roots_) roots.push_back(r->GetHandle());
  // Objects the builder marked to survive moved out of the scene before they woke.
  for (auto& r : persistent_->roots_) roots.push_back(r->GetHandle());
  // Persistent roots from earlier loads pass through again, but their created and live flags keep
  // OnCreate and OnEnable from running twice.
  for (auto& h : roots)
    if (h) Awaken(*h.Get());

  // Iterates over a copy, so a listener may register another one; the newcomer first hears of the
  // next load.
  auto listeners = sceneLoaded_;
  // No structured binding here: clang 14 cannot capture one in a lambda.
  for (auto& listener : listeners) Guard("a scene-loaded listener", {}, [&] { listener.second(*scene); });
}

}  // namespace zorv
