#pragma once
// Runs scenario commands against a started GameSession: actions move time or press things,
// expectations compare what the game shows with what the line says.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/scenario.h"

namespace zorv {

// A press or hold while a full-screen ad is on screen: refused, as a finger would meet the ad.
inline constexpr const char* kCoveredByAd = "a full-screen ad covers the buttons: ad close, or ad earn once it has run";

class GameSession;

struct StepOutcome {
  bool ok = true;
  std::string message;  // "expected ..., got ..." when not ok
};

struct RunOutcome {
  int exitCode = 0;     // 0 passed, 1 an expectation failed
  std::string message;  // "FILE:LINE: expected ..., got ..." on failure
  std::size_t stepsRun = 0;
  bool stoppedAtLimit = false;  // the time limit ended the run before the last step ended
  bool quitByScript = false;
  std::vector<int> linesNotRun;  // with stoppedAtLimit: the cut step's line, then the rest
};

class ScenarioRunner {
 public:
  explicit ScenarioRunner(GameSession& session) : session_(session) {}

  // Runs the steps in order and stops at the first failure.
  [[nodiscard]] RunOutcome Run(const Scenario& scenario);
  // One command, for the interactive prompt.
  [[nodiscard]] StepOutcome Execute(const ScenarioCommand& command);
  // True once a time step ran into the time limit or a quit command ran.
  [[nodiscard]] bool Finished() const noexcept { return finished_; }
  [[nodiscard]] bool QuitByScript() const noexcept { return quitByScript_; }
  // After "invariants on": the first broken promise as a failed step; passes otherwise.
  [[nodiscard]] StepOutcome CheckInvariants();

 private:
  struct Visitor;
  StepOutcome Perform(const ScenarioCommand& command);
  GameSession& session_;
  bool finished_ = false;
  bool quitByScript_ = false;
  bool checking_ = false;            // "invariants on"
  std::set<std::string> held_;       // buttons a hold has put a finger on
  std::uint64_t previousStart_ = 0;  // the log's line count when the last command began
};

}  // namespace zorv
