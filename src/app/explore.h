#pragma once
// `zorv explore`: many seeded sessions, each in a world drawn from its seed with a player who
// interrupts the bot, the game's promises checked live; each failure written down as a world
// file and a scenario that replay it, then shrunk. Sessions run in parallel processes; a run
// can be cut into shards (--shard K/M writes DIR/results.json) and merged (--merge DIR...)
// into the summary one run of all seeds gives.
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/explore_world.h"

namespace zorv {

struct ExploreOptions {
  int sessions = 100;
  double seconds = 600;
  std::uint64_t seed = 1;
  int jobs = 0;  // 0: one per core
  std::filesystem::path out = "zorv-explore";
  std::filesystem::path world;               // drawn over; the built-in world when empty
  std::optional<std::pair<int, int>> shard;  // K (from 0) of M
  bool json = false;
  std::vector<std::filesystem::path> merge;
  int shrinkReplays = 150;  // the most replays one failure's shrinking may take
};

// One session's outcome, as results.json keeps it.
struct ExploreResult {
  std::uint64_t seed = 0;
  double simulated = 0;
  std::vector<std::size_t> drawn;  // per world member: the value drawn
  std::map<std::string, int> actions;
  std::string invariant;  // empty: every promise held
  double time = 0;
  std::string detail;
  std::size_t lines = 0, shrunkLines = 0, shrunkMembers = 0;
};

[[nodiscard]] nlohmann::json ResultToJson(const ExploreResult& r);
[[nodiscard]] ExploreResult ResultFromJson(const nlohmann::json& j);

// The summary of results (in any order) as JSON: equal for equal sessions, however they were
// split; `timing` goes in its own member.
[[nodiscard]] nlohmann::json SummaryJson(std::vector<ExploreResult> results, const ExploreOptions& options,
                                         const nlohmann::json& timing);
// Reproductions are named in `out`, or in the folder `folders` gives their seed (a shard's).
[[nodiscard]] std::string SummaryText(const nlohmann::json& summary, const std::filesystem::path& out,
                                      const std::map<std::uint64_t, std::filesystem::path>& folders = {});

// Runs one session (and shrinks and writes it down when it fails).
[[nodiscard]] ExploreResult RunExploreSession(const nlohmann::json& base, std::uint64_t seed,
                                              const ExploreOptions& options);

// The words after "explore"; returns the exit code: 0 every promise held, 1 a violation was
// found, 2 a bad option or an unreadable world, shard or folder.
[[nodiscard]] int RunExplore(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zorv
