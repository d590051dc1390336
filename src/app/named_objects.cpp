#include "app/named_objects.h"

#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

namespace zorv {

NamedObjects::NamedObjects(const Engine& engine, std::vector<std::string_view> names)
    : engine_(engine), names_(std::move(names)) {
  nextOfLength_.assign(names_.size(), 0);
  for (std::string_view n : names_) {
    heads_.push_back(Head(n));
    lists_.push_back(engine_.KeepName(n));
  }
  // Linked from the last so each list runs in the order the names were given.
  for (std::size_t i = names_.size(); i > 0; --i) {
    std::uint32_t& first = firstOfLength_[LengthSlot(names_[i - 1].size())];
    nextOfLength_[i - 1] = first;
    first = static_cast<std::uint32_t>(i);
  }
}

bool NamedObjects::Loaded(const Scene* scene) const {
  if (scene == &engine_.PersistentScene()) return true;
  for (const auto& s : engine_.LoadedScenes())
    if (s.get() == scene) return true;
  return false;
}

GameObject* NamedObjects::Find(std::string_view name, bool includeInactive) const {
  const std::size_t at = IndexOf(name);
  if (at >= names_.size()) return engine_.FindObject(name, includeInactive);
  // In the search's order, skipping what it skips: objects outside the loaded scenes, and
  // whatever is being destroyed together with everything under it. An object is active in
  // the hierarchy only when everything above it is, so the first active one is the first the
  // search would meet without going under inactive objects.
  for (GameObject* o : engine_.KeptNamed(lists_[at])) {
    if (!includeInactive && !o->ActiveInHierarchy()) continue;
    const GameObject* top = o;
    bool going = o->DestroyRequested();
    for (; !going && top->Parent(); top = top->Parent()) going = top->Parent()->DestroyRequested();
    if (going || !Loaded(top->scene())) continue;
    return o;
  }
  return nullptr;
}

bool NamedObjects::Shown(std::string_view name) const {
  const GameObject* o = Find(name, true);
  return o && o->ActiveInHierarchy();
}

}  // namespace zorv
