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

struct PlayOptions {
  bool fresh = false;
  std::filesystem::path saveFolder;   // empty: the default save folder
  std::optional<double> seconds;      // simulated real seconds; unset: 120, or the script's end
  int fps = 60;
  std::uint64_t seed = 1;
  std::filesystem::path timeline;
  std::filesystem::path script;
  bool interactive = false;
  bool realtime = false;
  std::filesystem::path world;                              // empty: the built-in world
  std::vector<std::pair<std::string, std::string>> remote;  // --remote KEY=VALUE, in order
};

inline constexpr double kDefaultPlaySeconds = 600.0;
inline constexpr int kUsageExitCode = 2;

struct CommandLine {
  std::optional<PlayOptions> play;  // set when `zorv play` should run
  int exitCode = 0;                 // otherwise: 0 after --help or --version, 2 on a usage error
};

// Help and version go to `out`, usage errors to `err`.
[[nodiscard]] CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
// The same, from words without the program name.
[[nodiscard]] CommandLine ParseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zorv
