#include "platform/engine/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/process_statics.h"

namespace zorv {

Engine* Engine::current_ = nullptr;

namespace {
// The tag every object starts with; too common to be worth an index.
constexpr std::string_view kUntagged = "Untagged";
// Keeps one slow frame from turning into a burst of physics steps.
constexpr int kMaxFixedStepsPerFrame = 8;
constexpr double kStepSlack = 1e-9;
}  // namespace

Engine::Engine(EngineSettings settings)
    : settings_(settings),
      random_(settings.seed),
      store_(std::make_unique<ProgressStore>()),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      scheduler_(clock_, log_) {
  assert(!current_ && "one engine per process");
  current_ = this;
  overlay_.services_ = &services_;  // screen, density and safe area come from the device service
  ProcessStatics::ResetAll();
  scheduler_.SetOwnerName([](const void* owner) {
    return owner ? DescribeComponent(*static_cast<const Component*>(owner)) : std::string("the engine");
  });
  clock_.events_ = &events_;
  clock_.SetFixedDeltaTime(settings.fixedStep);
  app_.events_ = &events_;
  app_.quitHook_ = [this] { Quit(); };
  log_.AddListener([this](LogLevel level, std::string_view text) {
    if (events_.HasListeners())
      events_.Emit("log", {{"level", std::string(LogLevelName(level))}, {"text", std::string(text)}});
  });
  store_->onSet = [this](std::string_view key, const StoreValue& v) {
    if (!events_.HasListeners()) return;
    EventValue value;
    switch (v.kind) {
      case StoreValue::Kind::Int: value = static_cast<std::int64_t>(v.i); break;
      case StoreValue::Kind::Float: value = static_cast<double>(v.f); break;
      case StoreValue::Kind::String: value = v.s; break;
    }
    events_.Emit(EngineEvent{"store", {{"key", std::string(key)}, {"value", value}}});
  };
  store_->onFlush = [this] { events_.Emit("flush", {}); };
  store_->onError = [this](const std::string& message) { log_.Error(message); };
  // The scene that exists before the first load, so objects always have a home.
  scenes_.push_back(std::make_unique<Scene>("", -1));
  active_ = scenes_.back().get();
}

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
  moved_.clear();
  ++movedEpoch_;
  // Ending the process empties every handle into it, wherever the handle is kept.
  for (Component* c : components_)
    if (c) c->life_->alive = false;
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
  if (current_ == this) current_ = nullptr;
}

// ---- frames ---------------------------------------------------------------

void Engine::RunFrame(double realDelta) {
  // Changes made between frames (a press, a scenario's set) are committed before the next
  // frame starts, so none waits on a frame that a kill may cut short.
  if (store_->DirtyCount() > 0) (void)store_->FrameFlush();
  if (clock_.frameCount_ == 0) {
    clock_.frameCount_ = 1;  // the first frame happens at time zero
  } else {
    clock_.Advance(realDelta);
  }
  scheduler_.BeginFrame();

  ProcessLoads();
  RunStarts();
  services_.RunServicePhase(*this);

  fixedAccumulator_ += clock_.DeltaTime();
  const double fixed = clock_.FixedDeltaTime();
  for (int steps = 0; fixedAccumulator_ + kStepSlack >= fixed && steps < kMaxFixedStepsPerFrame; ++steps) {
    fixedAccumulator_ -= fixed;
    Walk<Component::kHookFixedUpdate>("OnFixedUpdate", [](Component& c) { c.OnFixedUpdate(); });
    for (auto& system : fixedSystems_) Guard("a fixed-step system", {}, system);
  }
  if (fixedAccumulator_ > fixed) fixedAccumulator_ = 0;

  Walk<Component::kHookUpdate>("OnUpdate", [](Component& c) { c.OnUpdate(); });
  scheduler_.RunDue();
  Walk<Component::kHookLateUpdate>("OnLateUpdate", [](Component& c) { c.OnLateUpdate(); });
  overlay_.BeginFrame();
  Walk<Component::kHookOverlay>("OnOverlay", [](Component& c) { c.OnOverlay(); });
  scheduler_.RunEndOfFrame();
  FlushDestroyQueue();
  Compact();
  // Whatever the frame changed is on disk before the next one starts: a killed game loses at
  // most the frame it was in. One transaction however many keys changed.
  if (store_->DirtyCount() > 0) (void)store_->FrameFlush();
}

void Engine::RunFrames(std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) RunFrame();
}

void Engine::RunSeconds(double seconds) {
  const double end = clock_.RealTime() + seconds - 1e-9;
  if (clock_.frameCount_ == 0) RunFrame();
  while (clock_.RealTime() < end) RunFrame();
}

// ---- lifecycle ------------------------------------------------------------

void Engine::Register(Component& c) {
  c.index_ = components_.size();
  components_.push_back(&c);
  if (c.index_ % 64 == 0)
    for (auto& bits : ready_) bits.push_back(0);
  if (typeOrder_.empty()) return;
  KindLists& kind = kinds_[&typeid(c)];
  for (; kind.known < typeOrder_.size(); ++kind.known)
    if (typeOrder_[kind.known]->matches(c)) kind.lists.push_back(typeOrder_[kind.known]);
  for (TypeList* list : kind.lists) list->entries.emplace_back(&c, c.index_);
}

void Engine::EnableComponent(Component& c) {
  if (c.live_ || c.destroyRequested_) return;
  c.live_ = true;
  Refresh(c);
  Hook(c, "OnEnable", [&] { c.OnEnable(); });
  if (!c.started_) pendingStart_.push_back(c.GetHandle());
}

void Engine::DisableComponent(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  Refresh(c);
  Hook(c, "OnDisable", [&] { c.OnDisable(); });
}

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
    scheduler_.StopSequences(&c);
    DisableComponent(c);
  }
}

void Engine::RunStarts() {
  for (int round = 0; round < 8 && !pendingStart_.empty(); ++round) {
    std::vector<Handle<Component>> due;
    due.swap(pendingStart_);
    for (auto& h : due) {
      Component* c = h.Get();
      if (!c || c->started_ || !c->live_) continue;
      c->started_ = true;
      Refresh(*c);
      Hook(*c, "OnStart", [c] { c->OnStart(); });
    }
  }
}

void Engine::Broadcast(const char* hook, const std::function<void(Component&)>& fn) {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->live_) Hook(*c, hook, [&] { fn(*c); });
  }
}

void Engine::SetPaused(bool paused) {
  app_.paused_ = paused;
  Broadcast("OnApplicationPause", [paused](Component& c) { c.OnApplicationPause(paused); });
  if (paused) store_->Flush();
}

void Engine::SetFocus(bool focused) {
  app_.focused_ = focused;
  Broadcast("OnApplicationFocus", [focused](Component& c) { c.OnApplicationFocus(focused); });
}

void Engine::Quit() {
  if (app_.quitRequested_) return;
  app_.quitRequested_ = true;
  Broadcast("OnApplicationQuit", [](Component& c) { c.OnApplicationQuit(); });
  store_->FinalFlush();  // nothing flushes after this one
  events_.Emit("quit", {});
}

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
  auto slash = path.rfind('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // Build the whole copy before any of its hooks run, as a loaded template would be.
  ++deferDepth_;
  GameObject& obj = CreateObject(std::move(name), parent);
  auto handle = obj.GetHandle();
  Guard("the template ", path, [&] { (*builder)(obj); });
  --deferDepth_;
  if (handle && deferDepth_ == 0) Awaken(obj);
  return handle.Get();
}

void Engine::Destroy(GameObject& object, double delay) {
  if (object.destroyRequested_) return;
  if (delay > 0) {
    auto h = object.GetHandle();
    scheduler_.Delay(nullptr, delay, [this, h] {
      if (h) Destroy(*h.Get());
    });
    return;
  }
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
  GameObject* root = &object.Root();
  Scene* from = root->scene_;
  if (from == persistent_.get() || !from) return;
  auto& roots = from->roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [root](const auto& p) { return p.get() == root; });
  if (it == roots.end()) return;
  persistent_->roots_.push_back(std::move(*it));
  roots.erase(it);
  root->SetSceneRecursive(persistent_.get());
  TreeMoved();
}

void Engine::UnloadUnusedResources() {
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
  for (GameObject* o : all) {
    o->destroyRequested_ = true;
    for (auto& c : o->components_) c->destroyRequested_ = true;
    o->ComponentsChanged();
  }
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
      if (c.created_) Hook(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
  for (GameObject* o : all) {
    o->life_->alive = false;
    Untag(*o);
    Unnamed(*o);
    for (auto& c : o->components_) {
      c->life_->alive = false;
      if (c->index_ < components_.size() && components_[c->index_] == c.get()) {
        components_[c->index_] = nullptr;
        Unready(c->index_);
        ++freeCount_;
      }
      scheduler_.StopOwner(c.get());
    }
  }
  // Release the tree from wherever it hangs.
  std::unique_ptr<GameObject> owned;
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
  scheduler_.StopOwner(&c);
  if (c.created_) Hook(c, "OnDestroy", [&] { c.OnDestroy(); });
  scheduler_.StopOwner(&c);
  c.life_->alive = false;
  if (c.index_ < components_.size() && components_[c.index_] == &c) {
    components_[c.index_] = nullptr;
    Unready(c.index_);
    ++freeCount_;
  }
  auto& list = c.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    c.object_->ComponentsChanged();
  }
}

void Engine::FlushDestroyQueue() {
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
  if (freeCount_ == 0 || freeCount_ * 4 < components_.size()) return;
  // The indexes name slots: keep what is still there, renumbered below.
  for (auto& [type, list] : types_)
    std::erase_if(list.entries, [this](const auto& e) { return components_[e.second] != e.first; });
  std::vector<std::uint64_t> moved[kHookKinds];
  std::size_t w = 0;
  for (std::size_t r = 0; r < components_.size(); ++r) {
    if (Component* c = components_[r]) {
      c->index_ = w;
      if (w % 64 == 0)
        for (auto& bits : moved) bits.push_back(0);
      for (std::size_t k = 0; k < kHookKinds; ++k)
        moved[k].back() |= ((ready_[k][r / 64] >> (r % 64)) & 1u) << (w % 64);
      components_[w++] = c;
    }
  }
  components_.resize(w);
  for (std::size_t k = 0; k < kHookKinds; ++k) ready_[k].swap(moved[k]);
  freeCount_ = 0;
  for (auto& [type, list] : types_)
    for (auto& e : list.entries) e.second = e.first->index_;
}

// ---- lookups --------------------------------------------------------------

namespace {
GameObject* FindIn(const GameObject& o, std::string_view name, bool includeInactive) {
  for (std::size_t i = 0; i < o.ChildCount(); ++i) {
    GameObject* ch = o.Child(i);
    if (ch->DestroyRequested() || (!includeInactive && !ch->ActiveInHierarchy())) continue;
    if (ch->Name() == name) return ch;
    if (GameObject* d = FindIn(*ch, name, includeInactive)) return d;
  }
  return nullptr;
}

GameObject* FindIn(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view name, bool includeInactive) {
  for (const auto& o : list) {
    if (o->DestroyRequested() || (!includeInactive && !o->ActiveInHierarchy())) continue;
    if (o->Name() == name) return o.get();
    if (GameObject* d = FindIn(*o, name, includeInactive)) return d;
  }
  return nullptr;
}
}  // namespace

void Engine::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    fn(o);
    for (std::size_t i = 0; i < o.ChildCount(); ++i) walk(*o.Child(i));
  };
  for (const auto& s : scenes_)
    for (std::size_t i = 0; i < s->roots_.size(); ++i) walk(*s->roots_[i]);
  for (std::size_t i = 0; i < persistent_->roots_.size(); ++i) walk(*persistent_->roots_[i]);
}

GameObject* Engine::FindObject(std::string_view name, bool includeInactive) const {
  if (nameSearchTree_ != treeSerial_ || nameSearchActive_ != activeSerial_) {
    nameSearches_.clear();
    nameSearchTree_ = treeSerial_;
    nameSearchActive_ = activeSerial_;
  }
  for (const NameSearch& kept : nameSearches_)
    if (kept.includeInactive == includeInactive && kept.name == name) return kept.found;
  GameObject* found = nullptr;
  for (const auto& s : scenes_) {
    found = FindIn(s->roots_, name, includeInactive);
    if (found) break;
  }
  if (!found) found = FindIn(persistent_->roots_, name, includeInactive);
  constexpr std::size_t kKeptSearches = 8;
  NameSearch search{std::string(name), includeInactive, found};
  if (nameSearches_.size() < kKeptSearches) {
    nameSearches_.push_back(std::move(search));
  } else {
    nameSearches_[nextNameSearch_++ % kKeptSearches] = std::move(search);
  }
  return found;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  if (tag != kUntagged) {
    for (GameObject* o : Tagged(tag))
      if (o->ActiveInHierarchy() && !o->DestroyRequested() && InLoadedScene(*o)) return o;
    return nullptr;
  }
  GameObject* found = nullptr;
  ForEachObject([&](GameObject& o) {
    if (!found && o.ActiveInHierarchy() && !o.DestroyRequested() && o.CompareTag(tag)) found = &o;
  });
  return found;
}

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  FindAllWithTag(tag, out);
  return out;
}

void Engine::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  out.clear();
  if (tag != kUntagged) {
    const auto& tagged = Tagged(tag);
    out.reserve(tagged.size());  // one allocation, not one per doubling
    for (GameObject* o : tagged)
      if (o->ActiveInHierarchy() && !o->DestroyRequested() && InLoadedScene(*o)) out.push_back(o);
    return;
  }
  ForEachObject([&](GameObject& o) {
    if (o.ActiveInHierarchy() && !o.DestroyRequested() && o.CompareTag(tag)) out.push_back(&o);
  });
}

// ---- indexes --------------------------------------------------------------

const Engine::TypeEntries& Engine::OfType(const void* type, bool (*matches)(const Component&)) const {
  auto [it, added] = types_.try_emplace(type);
  TypeList& list = it->second;
  if (added) {
    list.matches = matches;
    typeOrder_.push_back(&list);
    for (Component* c : components_)
      if (c && matches(*c)) list.entries.emplace_back(c, c->index_);
  } else {
    // Entries whose slot no longer holds them were destroyed.
    std::erase_if(list.entries, [this](const auto& e) {
      return e.second >= components_.size() || components_[e.second] != e.first;
    });
  }
  return list.entries;
}

namespace {
// Position in the tree walk: the scene's rank, then the index at each level down.
std::vector<std::uint32_t> TreePath(const GameObject& o, std::uint32_t sceneRank) {
  std::vector<std::uint32_t> path;
  const GameObject* at = &o;
  auto indexIn = [](const auto& list, const GameObject* x) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].get() == x) return static_cast<std::uint32_t>(i);
    return UINT32_MAX;
  };
  for (; at->Parent(); at = at->Parent()) {
    const GameObject* parent = at->Parent();
    std::uint32_t i = UINT32_MAX;
    for (std::size_t k = 0; k < parent->ChildCount(); ++k)
      if (parent->Child(k) == at) i = static_cast<std::uint32_t>(k);
    path.push_back(i);
  }
  path.push_back(at->scene() ? indexIn(at->scene()->Roots(), at) : UINT32_MAX);
  path.push_back(sceneRank);
  std::reverse(path.begin(), path.end());
  return path;
}
}  // namespace

const std::vector<GameObject*>& Engine::Tagged(std::string_view tag) const {
  static const std::vector<GameObject*> kNone;
  TagList* kept = nullptr;
  for (const KeptTag& k : keptTags_)
    if (k.list && k.tag == tag) {
      kept = k.list;
      break;
    }
  if (!kept) {
    auto it = tags_.find(tag);
    if (it == tags_.end()) return kNone;
    kept = &it->second;
    keptTags_[nextKeptTag_++ % keptTags_.size()] = {it->first, kept};
  }
  TagList& list = *kept;
  SortByTree(list);
  return list.objects;
}

void Engine::SortByTree(TagList& list) const {
  if (list.sorted) return;
  std::vector<std::pair<std::vector<std::uint32_t>, GameObject*>> keyed;
  keyed.reserve(list.objects.size());
  for (GameObject* o : list.objects) {
    std::uint32_t rank = UINT32_MAX;
    const Scene* scene = o->Root().scene_;
    for (std::size_t i = 0; i < scenes_.size(); ++i)
      if (scenes_[i].get() == scene) rank = static_cast<std::uint32_t>(i);
    if (scene == persistent_.get()) rank = static_cast<std::uint32_t>(scenes_.size());
    keyed.emplace_back(TreePath(*o, rank), o);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) list.objects[i] = keyed[i].second;
  list.sorted = true;
}

std::size_t Engine::KeepName(std::string_view name) const {
  if (auto it = nameIds_.find(name); it != nameIds_.end()) return it->second;
  const std::size_t id = named_.size();
  nameIds_.emplace(std::string(name), id);
  TagList& list = named_.emplace_back();
  // One walk now; from here on the list follows the tree's changes.
  ForEachObject([&list, name](GameObject& o) {
    if (o.Name() == name) list.objects.push_back(&o);
  });
  return id;
}

const std::vector<GameObject*>& Engine::KeptNamed(std::size_t id) const {
  static const std::vector<GameObject*> kNone;
  if (id >= named_.size()) return kNone;
  SortByTree(named_[id]);
  return named_[id].objects;
}

void Engine::Named(GameObject& o) {
  if (nameIds_.empty()) return;
  if (auto it = nameIds_.find(o.name_); it != nameIds_.end()) {
    TagList& list = named_[it->second];
    list.objects.push_back(&o);
    list.sorted = false;
  }
}

void Engine::Unnamed(GameObject& o) {
  if (nameIds_.empty()) return;
  if (auto it = nameIds_.find(o.name_); it != nameIds_.end()) {
    auto& objects = named_[it->second].objects;
    if (auto found = std::find(objects.rbegin(), objects.rend(), &o); found != objects.rend())
      objects.erase(std::next(found).base());
  }
}

bool Engine::InLoadedScene(const GameObject& o) const noexcept {
  if (o.scene_ == persistent_.get()) return true;
  for (const auto& s : scenes_)
    if (s.get() == o.scene_) return true;
  return false;
}

void Engine::Retag(GameObject& o, const std::string& to) {
  if (!o.life_->alive) return;
  Untag(o);
  if (to == kUntagged) return;
  TagList& list = tags_[to];
  list.objects.push_back(&o);
  list.sorted = false;
}

void Engine::Untag(GameObject& o) {
  if (o.tag_ == kUntagged) return;
  auto it = tags_.find(o.tag_);
  if (it == tags_.end()) return;
  auto& objects = it->second.objects;
  // Scenes unload from their last root back, so look from the end.
  auto found = std::find(objects.rbegin(), objects.rend(), &o);
  if (found != objects.rend()) objects.erase(std::next(found).base());
}

void Engine::TreeMoved() noexcept {
  TreeChanged();
  for (auto& [tag, list] : tags_) list.sorted = false;
  for (TagList& list : named_) list.sorted = false;
}

// ---- scenes ---------------------------------------------------------------

void Engine::AddScene(std::string name, SceneBuilder builder) {
  build_.push_back({std::move(name), std::move(builder)});
}

std::string Engine::SceneNameAt(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= SceneCountInBuild()) return {};
  return build_[static_cast<std::size_t>(buildIndex)].name;
}

int Engine::BuildIndexOf(std::string_view name) const {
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
  auto load = loads_.front();
  if (load->background) {
    if (load->framesLeft > 0) --load->framesLeft;
    int total = std::max(1, settings_.backgroundLoadFrames);
    load->progress = 0.9f * static_cast<float>(total - load->framesLeft) / static_cast<float>(total);
    if (load->framesLeft > 0 || !load->allowSceneActivation) return;
  }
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

  std::vector<Handle<GameObject>> roots;
  roots.reserve(scene->roots_.size() + persistent_->roots_.size());
  for (auto& r : scene->roots_) roots.push_back(r->GetHandle());
  // Objects the builder marked to survive moved out of the scene before they woke.
  for (auto& r : persistent_->roots_) roots.push_back(r->GetHandle());
  for (auto& h : roots)
    if (h) Awaken(*h.Get());

  auto listeners = sceneLoaded_;
  // No structured binding here: clang 14 cannot capture one in a lambda.
  for (auto& listener : listeners) Guard("a scene-loaded listener", {}, [&] { listener.second(*scene); });
}

}  // namespace zorv
