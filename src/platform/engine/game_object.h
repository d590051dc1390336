#pragma once
// An object in a scene's tree: name, tag, active flag, transform, owned components and children.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/transform.h"

namespace zorv {

class Scene;

class GameObject {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  void SetName(std::string name);
  [[nodiscard]] const std::string& Tag() const noexcept { return tag_; }
  void SetTag(std::string tag);
  [[nodiscard]] bool CompareTag(std::string_view tag) const noexcept { return tag_ == tag; }

  [[nodiscard]] bool ActiveSelf() const noexcept { return activeSelf_; }
  [[nodiscard]] bool ActiveInHierarchy() const noexcept { return activeInHierarchy_; }
  void SetActive(bool active);

  [[nodiscard]] Transform& transform() noexcept { return transform_; }
  [[nodiscard]] const Transform& transform() const noexcept { return transform_; }

  [[nodiscard]] GameObject* Parent() const noexcept { return parent_; }
  // The top of this object's tree (itself for a root).
  [[nodiscard]] GameObject& Root() noexcept {
    GameObject* top = this;
    while (top->parent_) top = top->parent_;
    return *top;
  }
  // Moves the object under another parent (nullptr: a root of its scene), keeping its local pose.
  void SetParent(GameObject* parent);
  [[nodiscard]] std::size_t ChildCount() const noexcept { return children_.size(); }
  [[nodiscard]] GameObject* Child(std::size_t index) const noexcept {
    return index < children_.size() ? children_[index].get() : nullptr;
  }
  // Direct child by name, or a path of names separated by '/'.
  [[nodiscard]] GameObject* FindChild(std::string_view path) const;
  // Any descendant by name, depth first.
  [[nodiscard]] GameObject* FindDescendant(std::string_view name) const;
  GameObject& AddChild(std::string name);

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  // The answer per asked-for type is kept until the object's components change (one added,
  // one asked to be destroyed or removed): the game asks the same few every frame.
  template <class T>
  [[nodiscard]] T* GetComponent() const {
    using U = std::remove_cv_t<T>;
    return static_cast<U*>(Lookup<U>().component);
  }
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    AppendAll<std::remove_cv_t<T>>(out);
    return out;
  }
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    AppendAll<std::remove_cv_t<T>>(out);
    for (const auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const noexcept { return components_; }

  [[nodiscard]] Handle<GameObject> GetHandle() const {
    return Handle<GameObject>(const_cast<GameObject*>(this), life_);
  }
  [[nodiscard]] Engine& engine() const noexcept { return engine_; }
  [[nodiscard]] Scene* scene() const noexcept { return scene_; }
  [[nodiscard]] bool DestroyRequested() const noexcept { return destroyRequested_; }

 private:
  friend class Engine;
  friend class Scene;
  void Attach(std::unique_ptr<Component> c);
  void ComponentsChanged() const noexcept { found_.clear(); }
  void RefreshActive(bool parentActive);
  void SetSceneRecursive(Scene* scene);

  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  Transform transform_;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
  // A key per type: the address of a per-type constant, compared as a pointer.
  template <class T>
  struct TypeKey {
    static constexpr char kKey = 0;
  };
  struct Found {
    const void* type;
    void* component;  // the first T asked for, or nullptr
    std::size_t at;   // its place among the components
    int more;         // whether a later component is one too; -1 until asked
  };
  static constexpr std::size_t kFoundLimit = 16;
  mutable std::vector<Found> found_;
  template <class U>
  Found& Lookup() const {
    const void* key = &TypeKey<U>::kKey;
    for (Found& f : found_)
      if (f.type == key) return f;
    Found found{key, nullptr, 0, 0};
    for (std::size_t i = 0; i < components_.size(); ++i)
      if (auto* u = dynamic_cast<U*>(components_[i].get()); u && !components_[i]->destroyRequested_) {
        found = {key, u, i, -1};
        break;
      }
    if (found_.size() >= kFoundLimit) found_.clear();
    return found_.emplace_back(found);
  }
  // Every U in order, from the kept first answer: most objects have none or one, which then
  // costs no cast at all.
  template <class U, class T>
  void AppendAll(std::vector<T*>& out) const {
    Found& f = Lookup<U>();
    if (!f.component) return;
    out.push_back(static_cast<U*>(f.component));
    if (f.more == 0) return;
    const std::size_t before = out.size();
    for (std::size_t i = f.at + 1; i < components_.size(); ++i)
      if (auto* u = dynamic_cast<U*>(components_[i].get()); u && !components_[i]->destroyRequested_) out.push_back(u);
    f.more = out.size() > before ? 1 : 0;
  }
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace zorv
