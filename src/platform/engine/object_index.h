#pragma once
// The engine's indexes of its tree, kept as objects and components come and go so that the
// lookups made every frame cost what they find: objects per tag and per kept name, components
// per asked-for type, the last searches by name, and the serials that say when a found answer
// may have gone stale. The engine owns one and forwards its lookups here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/scene.h"

namespace zorv {

class Component;
class GameObject;

class ObjectIndex {
 public:
  using Scenes = std::vector<std::unique_ptr<Scene>>;
  // Components of a type with the dispatch slot each held when listed.
  using TypeEntries = std::vector<std::pair<Component*, std::size_t>>;

  // The loaded scenes and the persistent one, in the order lookups walk them.
  ObjectIndex(const Scenes& scenes, const std::unique_ptr<Scene>& persistent) noexcept
      : scenes_(scenes), persistent_(persistent) {}
  ObjectIndex(const ObjectIndex&) = delete;
  ObjectIndex& operator=(const ObjectIndex&) = delete;

  // Changes whenever an object is created, renamed, moved, asked to be destroyed or destroyed,
  // or a scene loads.
  [[nodiscard]] std::uint64_t TreeSerial() const noexcept { return treeSerial_; }
  void TreeChanged() noexcept { ++treeSerial_; }
  void ActiveChanged() noexcept { ++activeSerial_; }
  // The tree's order changed: every list sorts again when next asked.
  void TreeMoved() noexcept;

  void ForEachObject(const std::function<void(GameObject&)>& fn) const;
  [[nodiscard]] bool InLoadedScene(const GameObject& o) const noexcept;

  [[nodiscard]] GameObject* FindObject(std::string_view name, bool includeInactive) const;
  [[nodiscard]] GameObject* FindWithTag(std::string_view tag) const;
  void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;

  std::size_t KeepName(std::string_view name) const;
  [[nodiscard]] const std::vector<GameObject*>& KeptNamed(std::size_t id) const;
  void Named(GameObject& o);
  void Unnamed(GameObject& o);
  void Retag(GameObject& o, const std::string& to);
  void Untag(GameObject& o);

  // Components of a type, checked against the dispatch list (destroyed ones dropped).
  const TypeEntries& OfType(const void* type, bool (*matches)(const Component&),
                            const std::vector<Component*>& slots) const;
  // A new component at its dispatch slot joins the lists of the types it is.
  void Register(Component& c, std::size_t slot);
  // Around a compaction of the dispatch list: entries of emptied slots go, then the rest
  // take their components' new slots.
  void DropVacated(const std::vector<Component*>& slots);
  void Renumber();

 private:
  // Tagged objects are listed per tag and sorted into tree order when asked after a change.
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  struct TagList {
    std::vector<GameObject*> objects;
    bool sorted = true;
  };
  struct TypeList {
    bool (*matches)(const Component&) = nullptr;
    TypeEntries entries;
  };
  const std::vector<GameObject*>& Tagged(std::string_view tag) const;
  void SortByTree(TagList& list) const;

  const Scenes& scenes_;
  const std::unique_ptr<Scene>& persistent_;
  mutable std::unordered_map<std::string, TagList, StringHash, std::equal_to<>> tags_;
  // The kept names' lists, by id (a deque: the lists stay where they are).
  mutable std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> nameIds_;
  mutable std::deque<TagList> named_;
  // The last tags asked for, so the lookups made every frame skip the hashing (the views are
  // of the keys above, which stay for the index's life).
  struct KeptTag {
    std::string_view tag;
    TagList* list = nullptr;
  };
  mutable std::array<KeptTag, 4> keptTags_{};
  mutable std::size_t nextKeptTag_ = 0;
  mutable std::unordered_map<const void*, TypeList> types_;
  mutable std::vector<TypeList*> typeOrder_;  // the lists above, in the order first asked
  // Per dynamic type of component, the lists it joins (the first `known` of typeOrder_ tried):
  // a new component costs one lookup, not one dynamic cast per asked-for type.
  struct KindLists {
    std::size_t known = 0;
    std::vector<TypeList*> lists;
  };
  std::unordered_map<const std::type_info*, KindLists> kinds_;
  std::uint64_t treeSerial_ = 0;
  std::uint64_t activeSerial_ = 0;  // changes whenever an object turns active or inactive
  // The last searches by name and their answers (none too), while the tree and the active
  // flags stay as they were: the same few are asked for every frame, most of them absent.
  struct NameSearch {
    std::string name;
    bool includeInactive = false;
    GameObject* found = nullptr;
  };
  mutable std::vector<NameSearch> nameSearches_;
  mutable std::uint64_t nameSearchTree_ = 0, nameSearchActive_ = 0;
  mutable std::size_t nextNameSearch_ = 0;
};

}  // namespace zorv
