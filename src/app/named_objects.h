#pragma once
// The objects of a few names the bots look for every frame, served from one walk of the tree
// that is done again only after the tree changed (the engine's tree serial), instead of a name
// search per name and per frame. The answers are the engine's own FindObject's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace zorv {

class Engine;
class GameObject;

class NamedObjects {
 public:
  // The names must outlive the index (string literals).
  NamedObjects(const Engine& engine, std::vector<std::string_view> names);

  // As Engine::FindObject(name, includeInactive); a name not kept is searched for by the engine.
  [[nodiscard]] GameObject* Find(std::string_view name, bool includeInactive = false) const;
  // The first object of the name in the search's order is active (false when there is none).
  [[nodiscard]] bool Shown(std::string_view name) const;

 private:
  [[nodiscard]] std::size_t IndexOf(std::string_view name) const noexcept;
  void Refresh() const;

  const Engine& engine_;
  std::vector<std::string_view> names_;
  // The kept names by length (63 and longer share the last): 1 + the index of the first of
  // that length, 0 for none, and after each the next of its length the same way. Most
  // objects' names are of a length none of the kept ones has.
  std::array<std::uint32_t, 64> firstOfLength_{};
  std::vector<std::uint32_t> nextOfLength_;
  std::vector<std::uint64_t> heads_;  // per kept name, its first eight bytes
  // Caches only, kept in const lookups.
  mutable std::uint64_t serial_ = std::numeric_limits<std::uint64_t>::max();
  mutable std::vector<std::vector<GameObject*>> found_;  // per kept name, in the search's order
  mutable std::vector<GameObject*> stack_;               // the walk's own, kept for its room
};

}  // namespace zorv
