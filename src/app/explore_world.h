#pragma once
// The worlds `zorv explore` plays in: every session draws each member of the world file from
// a short list of values (the first list of a member is often the built-in value, so calm
// worlds come up too) over a base world document. The members are one table
// (WorldMembers()); a new world member is one line there, and a new member of every ad unit
// one line of the unit table, e.g. {"duplicateCallbacks", {false, true}, U::FullScreen}.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zorv {

struct WorldMember {
  std::string path;                    // JSON pointer into the world document
  std::vector<nlohmann::json> values;  // drawn with equal chances
};

// Every member an explored world draws, in a fixed order.
[[nodiscard]] const std::vector<WorldMember>& WorldMembers();

struct DrawnWorld {
  nlohmann::json base;               // the document drawn over (built-in or --world over it)
  std::uint64_t seed = 0;            // the session's: the ad network draws with it too
  std::vector<std::size_t> choices;  // per member of WorldMembers(): the value drawn

  // The world file of the session: the base with every member kept (all when `keep` is empty)
  // set to its drawn value, and the ad network's seed.
  [[nodiscard]] nlohmann::json Document(const std::vector<bool>& keep = {}) const;
  // The remote switches (boolean remote values) of that document.
  [[nodiscard]] nlohmann::json Switches(const std::vector<bool>& keep = {}) const;
};

// The drawing is a function of the seed alone.
[[nodiscard]] DrawnWorld DrawWorld(const nlohmann::json& base, std::uint64_t seed);

// A value as the summary counts it: short JSON text.
[[nodiscard]] std::string MemberValueText(const nlohmann::json& value);

// A small deterministic generator (splitmix64) for the explorer's draws: the same numbers on
// every platform and library, so a seed names the same session everywhere.
class ExploreRandom {
 public:
  explicit ExploreRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() noexcept {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // In [0, n); 0 when n is 0.
  std::size_t Below(std::size_t n) noexcept { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }
  // True with chance `p`.
  bool Chance(double p) noexcept { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }

 private:
  std::uint64_t state_;
};

}  // namespace zorv
