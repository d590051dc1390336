#include "app/named_objects.h"

#include <algorithm>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

namespace zorv {
namespace {
// Lengths from 63 up share the last bit.
constexpr std::size_t LengthBit(std::size_t length) noexcept { return std::min<std::size_t>(length, 63); }
}  // namespace

NamedObjects::NamedObjects(const Engine& engine, std::vector<std::string_view> names)
    : engine_(engine), names_(std::move(names)) {
  for (std::string_view n : names_) lengths_ |= std::uint64_t{1} << LengthBit(n.size());
}

std::size_t NamedObjects::IndexOf(std::string_view name) const noexcept {
  std::size_t i = 0;
  if (name.empty()) return names_.size();
  // By length and first letter before the whole text: most names share neither.
  while (i < names_.size() && !(names_[i].size() == name.size() && names_[i][0] == name[0] && names_[i] == name)) ++i;
  return i;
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
      // Most names are of a length none of the kept ones has.
      if (const std::size_t length = o->Name().size(); (lengths_ >> LengthBit(length)) & 1u)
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
