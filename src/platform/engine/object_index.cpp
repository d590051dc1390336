/*
 * Answers lookups by name, tag and component type over the loaded scenes in order, then the
 * persistent one. Tag and name lists are appended to as objects change and sorted into tree order
 * only when next asked for, while name searches keep their answers until a serial moves. A type's
 * list is built from the dispatch slots on the first ask and fed by Register afterwards. Untag and
 * Unnamed find their list through the object's current tag or name, so they must run before that
 * changes, and Named after.
 */
#include "platform/engine/object_index.h"

#include <algorithm>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

namespace {
// The tag every object starts with; too common to be worth an index.
constexpr std::string_view kUntagged = "Untagged";

// Depth first, an object before its children and each subtree before the next sibling. A child
// that is skipped hides its whole subtree from the search.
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

// Visits inactive objects and those asked to be destroyed too, so callers filter for themselves.
// The walk cannot be stopped early.
void ObjectIndex::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    fn(o);
    for (std::size_t i = 0; i < o.ChildCount(); ++i) walk(*o.Child(i));
  };
  for (const auto& s : scenes_)
    for (std::size_t i = 0; i < s->Roots().size(); ++i) walk(*s->Roots()[i]);
  for (std::size_t i = 0; i < persistent_->Roots().size(); ++i) walk(*persistent_->Roots()[i]);
}

GameObject* ObjectIndex::FindObject(std::string_view name, bool includeInactive) const {
  // A change of either serial drops every kept answer, since a found pointer may be gone and an
  // absent name may now exist.
  if (nameSearchTree_ != treeSerial_ || nameSearchActive_ != activeSerial_) {
    nameSearches_.clear();
    nameSearchTree_ = treeSerial_;
    nameSearchActive_ = activeSerial_;
  }
  for (const NameSearch& kept : nameSearches_)
    if (kept.includeInactive == includeInactive && kept.name == name) return kept.found;
  GameObject* found = nullptr;
  for (const auto& s : scenes_) {
    found = FindIn(s->Roots(), name, includeInactive);
    if (found) break;
  }
  // Searched last, so an object in a loaded scene wins over a persistent one of the same name.
  if (!found) found = FindIn(persistent_->Roots(), name, includeInactive);
  constexpr std::size_t kKeptSearches = 8;
  NameSearch search{std::string(name), includeInactive, found};
  if (nameSearches_.size() < kKeptSearches) {
    nameSearches_.push_back(std::move(search));
  } else {
    // Once eight answers are kept, new ones overwrite them in turn. The counter is not reset when
    // the answers are cleared, so overwriting resumes wherever it last stood.
    nameSearches_[nextNameSearch_++ % kKeptSearches] = std::move(search);
  }
  return found;
}

GameObject* ObjectIndex::FindWithTag(std::string_view tag) const {
  if (tag != kUntagged) {
    // The list is in tree order, so the first object that passes is the one a full walk would meet
    // first.
    for (GameObject* o : Tagged(tag))
      if (o->ActiveInHierarchy() && !o->DestroyRequested() && InLoadedScene(*o)) return o;
    return nullptr;
  }
  GameObject* found = nullptr;
  ForEachObject([&](GameObject& o) {
    // Testing found first keeps the earliest match, as the walk goes on after it.
    if (!found && o.ActiveInHierarchy() && !o.DestroyRequested() && o.CompareTag(tag)) found = &o;
  });
  return found;
}

void ObjectIndex::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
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

// ---- types ----------------------------------------------------------------

const ObjectIndex::TypeEntries& ObjectIndex::OfType(const void* type, bool (*matches)(const Component&),
                                                    const std::vector<Component*>& slots) const {
  // Map nodes stay put when the table grows, so typeOrder_ and kinds_ can hold pointers to these
  // lists.
  auto [it, added] = types_.try_emplace(type);
  TypeList& list = it->second;
  if (added) {
    list.matches = matches;
    typeOrder_.push_back(&list);
    for (Component* c : slots)
      if (c && matches(*c)) list.entries.emplace_back(c, c->index_);
  } else {
    // Entries whose slot no longer holds them were destroyed.
    std::erase_if(list.entries,
                  [&slots](const auto& e) { return e.second >= slots.size() || slots[e.second] != e.first; });
  }
  return list.entries;
}

void ObjectIndex::Register(Component& c, std::size_t slot) {
  // With no type asked for yet there is nothing to join; the first OfType scans the slots and
  // picks the component up there.
  if (typeOrder_.empty()) return;
  KindLists& kind = kinds_[&typeid(c)];
  // Tries only the types asked for since this kind was last seen: with known at 3 and five types
  // in typeOrder_, just entries 3 and 4 are tested.
  for (; kind.known < typeOrder_.size(); ++kind.known)
    if (typeOrder_[kind.known]->matches(c)) kind.lists.push_back(typeOrder_[kind.known]);
  for (TypeList* list : kind.lists) list->entries.emplace_back(&c, slot);
}

// Compares pointers without following them, so entries of destroyed components do no harm here.
// Slots are indexed unchecked, so this must run before the dispatch list shrinks.
void ObjectIndex::DropVacated(const std::vector<Component*>& slots) {
  for (auto& [type, list] : types_)
    std::erase_if(list.entries, [&slots](const auto& e) { return slots[e.second] != e.first; });
}

// Reads through every entry's pointer, so DropVacated must have removed the destroyed ones first.
void ObjectIndex::Renumber() {
  for (auto& [type, list] : types_)
    for (auto& e : list.entries) e.second = e.first->index_;
}

// ---- tags and names -------------------------------------------------------

namespace {
// Position in the tree walk: the scene's rank, then the index at each level down.
std::vector<std::uint32_t> TreePath(const GameObject& o, std::uint32_t sceneRank) {
  // Built from the object upwards, then reversed. The second child of the third root in scene 0
  // pushes 1, 2, 0 and yields {0, 2, 1}; its parent's {0, 2} is a prefix and compares less, which
  // matches the walk's parent-first order.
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

const std::vector<GameObject*>& ObjectIndex::Tagged(std::string_view tag) const {
  static const std::vector<GameObject*> kNone;
  TagList* kept = nullptr;
  for (const KeptTag& k : keptTags_)
    if (k.list && k.tag == tag) {
      kept = k.list;
      break;
    }
  if (!kept) {
    auto it = tags_.find(tag);
    // A miss is not kept, so a tag first used later is still found.
    if (it == tags_.end()) return kNone;
    kept = &it->second;
    // Stores a view of the map's own key, as the caller's text may not outlive the call. A fifth
    // tag replaces the oldest of the four.
    keptTags_[nextKeptTag_++ % keptTags_.size()] = {it->first, kept};
  }
  TagList& list = *kept;
  SortByTree(list);
  return list.objects;
}

void ObjectIndex::SortByTree(TagList& list) const {
  if (list.sorted) return;
  std::vector<std::pair<std::vector<std::uint32_t>, GameObject*>> keyed;
  keyed.reserve(list.objects.size());
  for (GameObject* o : list.objects) {
    // Objects whose scene is not among those walked keep this rank and sort last.
    std::uint32_t rank = UINT32_MAX;
    const Scene* scene = o->Root().scene();
    for (std::size_t i = 0; i < scenes_.size(); ++i)
      if (scenes_[i].get() == scene) rank = static_cast<std::uint32_t>(i);
    if (scene == persistent_.get()) rank = static_cast<std::uint32_t>(scenes_.size());
    keyed.emplace_back(TreePath(*o, rank), o);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) list.objects[i] = keyed[i].second;
  list.sorted = true;
}

// The id is the list's position in named_, and asking again for the same name returns the same id.
// The walk fills the list in tree order, so it starts out sorted.
std::size_t ObjectIndex::KeepName(std::string_view name) const {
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

// Inactive objects and those asked to be destroyed are listed too, unlike in the tag lookups. An
// unknown id gives an empty list.
const std::vector<GameObject*>& ObjectIndex::KeptNamed(std::size_t id) const {
  static const std::vector<GameObject*> kNone;
  if (id >= named_.size()) return kNone;
  SortByTree(named_[id]);
  return named_[id].objects;
}

void ObjectIndex::Named(GameObject& o) {
  if (nameIds_.empty()) return;
  if (auto it = nameIds_.find(o.Name()); it != nameIds_.end()) {
    TagList& list = named_[it->second];
    list.objects.push_back(&o);
    list.sorted = false;
  }
}

void ObjectIndex::Unnamed(GameObject& o) {
  if (nameIds_.empty()) return;
  if (auto it = nameIds_.find(o.Name()); it != nameIds_.end()) {
    auto& objects = named_[it->second].objects;
    // The base of a reverse iterator lies one past its element, hence the step before converting.
    // Erasing keeps the others in order, so sorted stands.
    if (auto found = std::find(objects.rbegin(), objects.rend(), &o); found != objects.rend())
      objects.erase(std::next(found).base());
  }
}

bool ObjectIndex::InLoadedScene(const GameObject& o) const noexcept {
  if (o.scene() == persistent_.get()) return true;
  for (const auto& s : scenes_)
    if (s.get() == o.scene()) return true;
  return false;
}

void ObjectIndex::Retag(GameObject& o, const std::string& to) {
  // Needs the old tag still on the object to find the list it leaves.
  Untag(o);
  if (to == kUntagged) return;
  TagList& list = tags_[to];
  list.objects.push_back(&o);
  list.sorted = false;
}

void ObjectIndex::Untag(GameObject& o) {
  if (o.Tag() == kUntagged) return;
  auto it = tags_.find(o.Tag());
  if (it == tags_.end()) return;
  auto& objects = it->second.objects;
  // Scenes unload from their last root back, so look from the end.
  auto found = std::find(objects.rbegin(), objects.rend(), &o);
  if (found != objects.rend()) objects.erase(std::next(found).base());
}

void ObjectIndex::TreeMoved() noexcept {
  TreeChanged();
  // Only flags are cleared, so many moves between two lookups cost one sort per list asked for.
  for (auto& [tag, list] : tags_) list.sorted = false;
  for (TagList& list : named_) list.sorted = false;
}

}  // namespace zorv
