#pragma once
// The `zorv` command line, read into plain settings. Nothing here exits the process: the
// caller gets the exit code to use when there is nothing to run.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zorv {

// Which of SDL's renderers draws the window: the accelerated one where the platform offers it
// (not on the offscreen and dummy drivers), else software; or the one named.
enum class WindowRenderer { Automatic, Software, Accelerated };

struct PlayOptions {
  bool fresh = false;
  std::filesystem::path saveFolder;  // empty: the default save folder
  std::optional<double> seconds;     // simulated real seconds; unset: 120, or the script's end
  int fps = 60;
  std::uint64_t seed = 1;
  std::filesystem::path timeline;
  std::filesystem::path script;
  bool interactive = false;
  bool realtime = false;
  bool debug = false;                                       // the test panel's buttons are listed and pressable
  float skill = 0.5f;                                       // the player bot's: 0 careless .. 1 perfect
  std::filesystem::path world;                              // empty: the built-in world
  std::vector<std::pair<std::string, std::string>> remote;  // --remote KEY=VALUE, in order
  // --window: the game drawn in a window and played with mouse and keyboard.
  bool window = false;
  int windowWidth = 0, windowHeight = 0;  // 0: from the orientation
  bool portrait = false;
  WindowRenderer renderer = WindowRenderer::Automatic;                // --renderer software|accelerated
  std::vector<std::pair<double, std::filesystem::path>> screenshots;  // --screenshot-at S FILE, by time
};

inline constexpr double kDefaultPlaySeconds = 600.0;
inline constexpr int kUsageExitCode = 2;
// --seconds, wait and frames stop here: 10 years of 365.25 days.
inline constexpr double kMaxSimulatedSeconds = 10 * 365.25 * 24 * 3600;
inline constexpr const char* kUsage =
    "Usage: zorv play [--fresh] [--save DIR] [--seconds S] [--fps N] [--seed N] [--timeline FILE]\n"
    "                 [--script FILE|-] [--interactive] [--debug] [--realtime] [--skill SKILL]\n"
    "                 [--world FILE] [--remote KEY=VALUE]...\n"
    "                 [--window [--size WxH] [--orientation portrait|landscape] [--renderer software|accelerated]\n"
    "                           [--screenshot-at S FILE.png]...]\n"
    "       zorv report TIMELINE -o FILE.svg [--from S] [--to S]\n"
    "       zorv --help | --version\n";

struct CommandLine {
  std::optional<PlayOptions> play;  // set when `zorv play` should run
  int exitCode = 0;                 // otherwise: 0 after --help or --version, 2 on a usage error
};

// Help and version go to `out`, usage errors to `err`.
[[nodiscard]] CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
// The same, from words without the program name.
[[nodiscard]] CommandLine ParseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zorv
