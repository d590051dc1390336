#pragma once
// Scenario files: one command per line, read in full before anything runs, so a bad line
// near the end fails before the game has started.
#include <cstdint>
#include <istream>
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
// A finger down on the named button, and lifted again (the release clicks it).
struct Hold {
  std::string name;
};
struct Release {
  std::string name;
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
// The player's controls in a level, as the bot works them.
struct Move {
  float x = 0, z = 0;  // the stick: z forward, x right; 0 0 stops
};
struct Turn {
  float degrees = 0;  // to the right
};
struct Aim {};  // face the nearest living enemy
struct Fire {
  bool on = true;
};
struct Rocket {};
struct Vehicle {
  bool enter = true;  // false: leave it
};
// How well the player bot plays: 0 careless .. 1 perfect.
struct Skill {
  float value = 0.5f;
};
// The player facing a full-screen ad: closes it early, watches it to the end (a rewarded
// format earns), or has the network fail the next load or show.
struct Ad {
  enum class Action { Close, Earn, FailLoad, FailShow };
  Action action = Action::Close;
};
struct ExpectAd {
  enum class State { Shown, Loaded, None };
  std::string format;  // "STATIC", "INTERSTITIAL", "REWARDED", "REWARDED_INTERSTITIAL", "OPEN_AD"
  State state = State::None;
};
// An analytics event of that name went to a back-end during the run.
struct ExpectEvent {
  std::string name;
};
// One of the ad controller's banner views: none held, held but hidden or loading, or on screen.
struct ExpectBanner {
  enum class State { Shown, Hidden, None };
  std::string kind;  // "banner", "adaptive", "native"
  State state = State::None;
};
// A label with this text was drawn in the overlay's last frame.
struct ExpectOverlay {
  std::string label;
};
// Presses star N (the object named N-1) and then the rate button in the open rate dialog.
struct Rate {
  int stars = 5;
};
// What the window shows now, written to a PNG file (only with --window).
struct Screenshot {
  std::string file;
};
// The game's promises checked live from here on: the run fails at the first one broken.
struct Invariants {
  bool on = true;
};
}  // namespace cmd

using ScenarioCommand =
    std::variant<cmd::Wait, cmd::Frames, cmd::Press, cmd::Hold, cmd::Release, cmd::Slide, cmd::Set, cmd::ExpectScene,
                 cmd::ExpectShown, cmd::ExpectHidden, cmd::ExpectText, cmd::ExpectValue, cmd::ExpectLog,
                 cmd::ExpectTimescale, cmd::Focus, cmd::Pause, cmd::Quit, cmd::Autoplay, cmd::Move, cmd::Turn, cmd::Aim,
                 cmd::Fire, cmd::Rocket, cmd::Vehicle, cmd::Skill, cmd::Network, cmd::Remote, cmd::Ad, cmd::ExpectAd,
                 cmd::ExpectEvent, cmd::ExpectBanner, cmd::ExpectOverlay, cmd::Rate, cmd::Screenshot, cmd::Invariants>;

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

// Longer lines are refused by their number and never echoed: no command needs more, and a
// runaway line must not fill the terminal or the memory.
inline constexpr std::size_t kMaxScenarioLineBytes = 4096;

[[nodiscard]] LineParse ParseScenarioLine(std::string_view line);

// Reads one line from `in` without its newline, holding at most kMaxScenarioLineBytes of it: the
// rest of a longer line is read and dropped. End: nothing left to read.
enum class LineRead { Line, TooLong, End };
[[nodiscard]] LineRead ReadScenarioLine(std::istream& in, std::string& line);
// What is said of such a line, after its file and number.
[[nodiscard]] std::string ScenarioLineTooLong();
[[nodiscard]] ScenarioParse ParseScenario(std::string_view text, std::string file);

// Splits a line into words; double quotes hold spaces (\" and \\ inside), '#' outside
// quotes ends the line. Returns false with `error` set on an unterminated or stray quote.
[[nodiscard]] bool SplitScenarioWords(std::string_view line, std::vector<std::string>& words, std::string& error);

// A word as a scenario line would spell it: quoted when it needs to be.
[[nodiscard]] std::string QuoteScenarioWord(std::string_view word);

// "careless" (0), "perfect" (1) or a number from 0 to 1; empty when the word is none of these.
[[nodiscard]] std::optional<float> ParseSkill(std::string_view word);

}  // namespace zorv
