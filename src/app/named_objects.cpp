#include "app/named_objects.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

namespace zorv {
namespace {
// Lengths from 63 up share the last slot.
constexpr std::size_t LengthSlot(std::size_t length) noexcept { return std::min<std::size_t>(length, 63); }

// The first eight bytes of a name (zeros past a shorter one): most names of the same length
// already differ there, so the rest is compared only when these agree.
std::uint64_t Head(std::string_view name) noexcept {
  std::uint64_t head = 0;
  if (name.size() >= sizeof head) {
    std::memcpy(&head, name.data(), sizeof head);
  } else {
    for (std::size_t i = 0; i < name.size(); ++i) head |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  }
  return head;
}
}  // namespace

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

std::size_t NamedObjects::IndexOf(std::string_view name) const noexcept {
  std::size_t i = firstOfLength_[LengthSlot(name.size())];
  if (i == 0) return names_.size();
  const std::uint64_t head = Head(name);
  for (; i != 0; i = nextOfLength_[i - 1]) {
    const std::string_view kept = names_[i - 1];
    if (heads_[i - 1] == head && kept.size() == name.size() &&
        (name.size() <= sizeof head ||
         std::memcmp(kept.data() + sizeof head, name.data() + sizeof head, name.size() - sizeof head) == 0))
      return i - 1;
  }
  return names_.size();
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
