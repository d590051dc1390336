#pragma once
// The game's static fields live for a "process". A new Engine is a new process, so each
// static registers how to return to its initial value and the engine runs them all.
#include <functional>
#include <string>
#include <vector>

namespace zorv {

class ProcessStatics {
 public:
  // Returns true so it can initialise a namespace-scope constant in the owning file, right
  // after the statics it resets. `describe` renders their current values; it is read once at
  // registration, so the registry knows what "initial" looks like.
  static bool Register(std::function<void()> reset, std::function<std::string()> describe = {});
  static void ResetAll();
  // Every registered static that is not at its initial value now ("was ..., now ..."), and
  // every registration that cannot say (no description).
  [[nodiscard]] static std::vector<std::string> Departures();
};

}  // namespace zorv
