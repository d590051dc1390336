#pragma once
// Scenario files: one command per line, read in full before anything runs, so a bad line
// near the end fails before the game has started.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/services/progress_store.h"

namespace zorv {

namespace cmd {
struct Wait {
  double seconds = 0;
};
struct Frames {
  std::uint64_t count = 0;
};
struct Press {
  std::string op;
  std::string arg;
};
struct Slide {
  std::string name;
  float value = 0;
};
struct Set {
  std::string key;
  StoreValue value;
};
struct ExpectScene {
  std::string name;
};
struct ExpectShown {
  std::string name;
};
struct ExpectHidden {
  std::string name;
};
struct ExpectText {
  std::string name;
  std::string text;
};
struct ExpectValue {
  std::string key;
  StoreValue value;
};
struct ExpectLog {
  std::string text;
  bool present = true;  // false: "expect no log"
};
struct ExpectTimescale {
  double value = 1;
};
struct Focus {
  bool on = true;
};
struct Pause {
  bool on = true;
};
struct Quit {};
// The world around the game: the network, a remote value published and activated.
struct Network {
  bool on = true;
};
struct Remote {
  std::string key;
  std::string value;
};
// Hands control to the player bot during the waits that follow (or takes it back).
struct Autoplay {
  bool on = true;
};
}  // namespace cmd

using ScenarioCommand =
    std::variant<cmd::Wait, cmd::Frames, cmd::Press, cmd::Slide, cmd::Set, cmd::ExpectScene, cmd::ExpectShown,
                 cmd::ExpectHidden, cmd::ExpectText, cmd::ExpectValue, cmd::ExpectLog, cmd::ExpectTimescale,
                 cmd::Focus, cmd::Pause, cmd::Quit, cmd::Autoplay, cmd::Network, cmd::Remote>;

struct ScenarioStep {
  int line = 0;  // 1-based
  ScenarioCommand command;
};

struct Scenario {
  std::string file;  // as named in messages
  std::vector<ScenarioStep> steps;
};

// One line: no command for a blank or comment line; `error` says what is wrong otherwise.
struct LineParse {
  std::optional<ScenarioCommand> command;
  std::string error;
  [[nodiscard]] bool Ok() const noexcept { return error.empty(); }
};

struct ScenarioParse {
  Scenario scenario;
  std::vector<std::string> errors;  // "FILE:LINE: problem", one per bad line
  [[nodiscard]] bool Ok() const noexcept { return errors.empty(); }
};

[[nodiscard]] LineParse ParseScenarioLine(std::string_view line);
[[nodiscard]] ScenarioParse ParseScenario(std::string_view text, std::string file);

// Splits a line into words; double quotes hold spaces (\" and \\ inside), '#' outside
// quotes ends the line. Returns false with `error` set on an unterminated or stray quote.
[[nodiscard]] bool SplitScenarioWords(std::string_view line, std::vector<std::string>& words, std::string& error);

// A word as a scenario line would spell it: quoted when it needs to be.
[[nodiscard]] std::string QuoteScenarioWord(std::string_view word);

}  // namespace zorv
