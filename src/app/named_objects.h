#pragma once
// The objects of a few names the bots look for every frame, served from the engine's kept
// lists of those names (which follow the tree's own changes) instead of a name search per
// name and per frame. The answers are the engine's own FindObject's.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace zorv {

class Engine;
class GameObject;
class Scene;

class NamedObjects {
 public:
  // The names must outlive the index (string literals).
  NamedObjects(const Engine& engine, std::vector<std::string_view> names);

  // As Engine::FindObject(name, includeInactive); a name not kept is searched for by the engine.
  [[nodiscard]] GameObject* Find(std::string_view name, bool includeInactive = false) const;
  // The first object of the name in the search's order is active (false when there is none).
  [[nodiscard]] bool Shown(std::string_view name) const;

 private:
  // Lengths from 63 up share the last slot.
  static constexpr std::size_t LengthSlot(std::size_t length) noexcept { return std::min<std::size_t>(length, 63); }
  // The first eight bytes of a name (zeros past a shorter one): most names of the same length
  // already differ there, so the rest is compared only when these agree.
  static std::uint64_t Head(std::string_view name) noexcept {
    std::uint64_t head = 0;
    if (name.size() >= sizeof head) {
      std::memcpy(&head, name.data(), sizeof head);
    } else {
      for (std::size_t i = 0; i < name.size(); ++i)
        head |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    }
    return head;
  }
  // The kept name's index, names_.size() for none. Asked for every lookup: kept inline.
  [[nodiscard]] std::size_t IndexOf(std::string_view name) const noexcept {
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
  [[nodiscard]] bool Loaded(const Scene* scene) const;

  const Engine& engine_;
  std::vector<std::string_view> names_;
  std::vector<std::size_t> lists_;  // per kept name, the engine's list of it
  // The kept names by length (63 and longer share the last): 1 + the index of the first of
  // that length, 0 for none, and after each the next of its length the same way. Most
  // objects' names are of a length none of the kept ones has.
  std::array<std::uint32_t, 64> firstOfLength_{};
  std::vector<std::uint32_t> nextOfLength_;
  std::vector<std::uint64_t> heads_;  // per kept name, its first eight bytes
};

}  // namespace zorv
