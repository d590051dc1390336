#include "app/named_objects.h"

#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

namespace zorv {

NamedObjects::NamedObjects(const Engine& engine, std::vector<std::string_view> names)
    : engine_(engine), names_(std::move(names)) {
  nextOfLength_.assign(names_.size(), 0);
  for (std::string_view n : names_) heads_.push_back(Head(n));
  // Linked from the last so each list runs in the order the names were given.
  for (std::size_t i = names_.size(); i > 0; --i) {
    std::uint32_t& first = firstOfLength_[LengthSlot(names_[i - 1].size())];
    nextOfLength_[i - 1] = first;
    first = static_cast<std::uint32_t>(i);
  }
}

void NamedObjects::Refresh() const {
  if (serial_ == engine_.TreeSerial()) return;
  serial_ = engine_.TreeSerial();
  found_.resize(names_.size());
  for (auto& list : found_) list.clear();
  // One walk in the order of the engine's own name search, which skips whatever is being
  // destroyed together with everything under it; inactive objects are kept, their state is
  // read when asked.
  auto visitScene = [this](const Scene& scene) {
    const auto& roots = scene.Roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack_.push_back(it->get());
    while (!stack_.empty()) {
      GameObject* o = stack_.back();
      stack_.pop_back();
      if (o->DestroyRequested()) continue;
      if (const std::size_t at = IndexOf(o->Name()); at < found_.size()) found_[at].push_back(o);
      for (std::size_t i = o->ChildCount(); i > 0; --i) stack_.push_back(o->Child(i - 1));
    }
  };
  for (const auto& scene : engine_.LoadedScenes()) visitScene(*scene);
  visitScene(engine_.PersistentScene());
}

GameObject* NamedObjects::Find(std::string_view name, bool includeInactive) const {
  const std::size_t at = IndexOf(name);
  if (at >= names_.size()) return engine_.FindObject(name, includeInactive);
  Refresh();
  // An object is active in the hierarchy only when everything above it is: the first active
  // one is the first the search would meet without going under inactive objects.
  for (GameObject* o : found_[at])
    if (includeInactive || o->ActiveInHierarchy()) return o;
  return nullptr;
}

bool NamedObjects::Shown(std::string_view name) const {
  const GameObject* o = Find(name, true);
  return o && o->ActiveInHierarchy();
}

}  // namespace zorv
