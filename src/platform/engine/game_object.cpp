/*
 * Keeps the object tree consistent while objects are added, renamed, retagged, moved and switched
 * on or off. Parents own their children and scenes own the roots, so a move hands ownership from
 * one list to another. Changes are reported to the engine, whose lookups depend on them. Activity
 * is cached per object and pushed down the tree by RefreshActive.
 */
#include "platform/engine/game_object.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace zorv {

GameObject::GameObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)), transform_(*this) {
  engine_.Named(*this);
}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  ComponentsChanged();
  engine_.Register(ref);
  if (engine_.deferDepth_ == 0 && activeInHierarchy_) {
    ref.created_ = true;
    engine_.Hook(ref, "OnCreate", [&] { ref.OnCreate(); });
    // Tested again because OnCreate may have disabled the component or deactivated the object.
    if (ref.enabled_ && activeInHierarchy_) engine_.EnableComponent(ref);
  }
}

void GameObject::SetName(std::string name) {
  engine_.Unnamed(*this);
  name_ = std::move(name);
  engine_.Named(*this);
  engine_.TreeChanged();
}

void GameObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  // Must come before the assignment: tag_ still holds the old tag here, and the move empties the
  // new one.
  engine_.Retag(*this, tag);
  tag_ = std::move(tag);
}

GameObject& GameObject::AddChild(std::string name) {
  auto child = std::make_unique<GameObject>(engine_, std::move(name));
  engine_.TreeChanged();
  child->parent_ = this;
  child->scene_ = scene_;
  child->activeInHierarchy_ = activeInHierarchy_;
  GameObject& ref = *child;
  children_.push_back(std::move(child));
  return ref;
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  activeSelf_ = active;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_ && !destroyRequested_;
  // Descendants depend on this value and their own flags, so no change here means none below:
  // activating a child of an inactive parent stops at once.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  engine_.ActiveChanged();
  // A hook may destroy this object, so the handle is tested before children_ is touched again.
  auto self = GetHandle();
  if (now) {
    engine_.OnActivated(*this);
  } else {
    engine_.OnDeactivated(*this);
  }
  // Index loop: a hook may add children while we walk.
  for (std::size_t i = 0; self && i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
}

void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& ch : children_) ch->SetSceneRecursive(scene);
}

void GameObject::SetParent(GameObject* parent) {
  if (parent == parent_ || parent == this) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  std::vector<std::unique_ptr<GameObject>>& from = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
  if (it == from.end()) return;
  // Ownership is taken out first, so that erasing the slot doesn't delete this object.
  std::unique_ptr<GameObject> self = std::move(*it);
  from.erase(it);
  if (parent) {
    parent->children_.push_back(std::move(self));
    SetSceneRecursive(parent->scene_);
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  parent_ = parent;
  transform_.Moved();
  engine_.TreeMoved();
  // Comes last because it can run hooks, which then see the finished move.
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// "Panel/Title" finds "Panel", then "Title" below it. Only the first match at each step is
// followed, without backtracking.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty() && at) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& ch : at->children_)
      if (ch->name_ == part && !ch->destroyRequested_) {
        next = ch.get();
        break;
      }
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // Still being at the start means the path was empty, which finds nothing.
  return const_cast<GameObject*>(at == this ? nullptr : at);
}

GameObject* GameObject::FindDescendant(std::string_view name) const {
  for (const auto& ch : children_) {
    if (ch->destroyRequested_) continue;
    if (ch->name_ == name) return ch.get();
    // Searched before the next sibling, so a deeper match can win over a later direct child.
    if (GameObject* d = ch->FindDescendant(name)) return d;
  }
  return nullptr;
}

}  // namespace zorv
