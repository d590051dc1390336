#pragma once
// One explored session: the game in a drawn world, the player bot at the controls and a
// person's interruptions on top, every action a scenario line run through the same runner
// `zorv play --script` uses, so the lines written down replay the session exactly. The
// session's promises are checked live ("invariants on" is its first line) and it stops at
// the first one broken. Shrinking replays smaller line and world-member sets.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/explore_world.h"
#include "platform/engine/invariant.h"

namespace zorv {

struct ExploreLine {
  std::string text;
  int group = 0;  // the player's action it belongs to; 0: the opening lines and the waits between actions
};

struct ExploreRun {
  std::optional<InvariantViolation> violation;
  std::vector<ExploreLine> lines;      // up to the line during which the violation came
  double simulated = 0;                // seconds
  std::map<std::string, int> actions;  // the player's interruptions by kind
  std::string error;                   // the session could not start
};

// Plays `seconds` of the session drawn for world.seed.
[[nodiscard]] ExploreRun ExploreSession(const DrawnWorld& world, double seconds);
// Plays the given lines in the world with only the `keep` members drawn (all when empty).
[[nodiscard]] ExploreRun ReplaySession(const DrawnWorld& world, const std::vector<bool>& keep,
                                       const std::vector<ExploreLine>& lines);

struct ShrunkRun {
  std::vector<ExploreLine> lines;
  std::vector<bool> keep;                       // the world members still drawn
  std::optional<InvariantViolation> violation;  // as the smallest session breaks it
  int replays = 0;
};

// Drops action groups, then world members, then joins waits, keeping each step only while
// the same invariant still breaks; at most `budget` replays.
[[nodiscard]] ShrunkRun ShrinkSession(const DrawnWorld& world, const ExploreRun& failed, int budget);

// The scenario text of lines, one a line, with a header of comments.
[[nodiscard]] std::string ScenarioText(const std::vector<ExploreLine>& lines, const std::string& header);

}  // namespace zorv
