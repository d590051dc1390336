/*
 * Turns the command line into PlayOptions in three stages: the first word is checked by hand,
 * CLI11 parses the rest with the checks attached to each option, and then ranges, files and values
 * made of several parts are verified. A failure at any stage returns an empty play with an exit
 * code, so a filled one has passed them all. CLI11 writes through references to locals, which must
 * outlive the parse; text that needs converting is copied into the options afterwards.
 */
#include "app/play_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "app/scenario.h"

namespace zorv {

namespace {

// One usage text for every mistake, whichever part of the line it was in.
void UsageError(const CLI::App&, const std::string& message, std::ostream& err) {
  err << "zorv: " << message << "\n" << kUsage << "Run 'zorv play --help' for what each option does.\n";
}

// Used as a CLI11 check: an empty result accepts the text and anything else is the error message.
// It works on the digits because a number that is too large could not be converted and then
// compared.
std::string WholeNumber(const std::string& text) {
  constexpr std::string_view kMax = "18446744073709551615";  // 2^64 - 1
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    // Leading zeros do not count: "007" has one digit. For "000" the search finds nothing and
    // returns npos, which min() caps at the length, leaving 0 digits.
    const std::size_t digits = text.size() - std::min(text.find_first_not_of('0'), text.size());
    // Fewer than 20 digits always fit. At exactly 20, comparing as text gives the numeric order,
    // so 18446744073709551616 is refused on its last digit.
    if (digits < kMax.size() || (digits == kMax.size() && text.substr(text.size() - digits) <= kMax)) return {};
    return "must be at most 18446744073709551615, not " + text;
  }
  return "must be a whole number, 0 or more, not " + text;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Zorv, headless: plays the game on a simulated clock, runs scenario files.", "zorv"};
  app.set_version_flag("--version", std::string("zorv ") + ZORV_VERSION);
  app.require_subcommand(1);

  PlayOptions options;
  double seconds = 0;
  std::string saveFolder, timeline, script, skill;
  CLI::App* play = app.add_subcommand("play", "Run the game from its first scene");
  // Listed for the help only: main hands `zorv report ...` to the report before parsing.
  app.add_subcommand("report", "Draw a run's timeline as an SVG picture: zorv report TIMELINE -o FILE.svg");
  app.add_subcommand("explore",
                     "Explore seeded sessions in drawn worlds, the game's promises checked: zorv explore --help");
  auto* fresh = play->add_flag("--fresh", options.fresh, "Start from an empty save, thrown away afterwards");
  play->add_option("--save", saveFolder, "Save folder (default $XDG_DATA_HOME/zorv or ~/.local/share/zorv)")
      ->type_name("DIR")
      ->excludes(fresh);
  auto* secondsOption = play->add_option("--seconds", seconds,
                                         "Stop after this many simulated seconds (default 600, or the script's end)")
                            ->type_name("S");
  play->add_option("--fps", options.fps, "Simulated frames per second")->type_name("N")->capture_default_str();
  play->add_option("--seed", options.seed, "Random seed")
      ->type_name("N")
      ->check(WholeNumber)  // the unsigned conversion would wrap "-3" around
      ->capture_default_str();
  play->add_option("--timeline", timeline, "Write every engine event to FILE as JSON lines")->type_name("FILE");
  auto* scriptOption = play->add_option("--script", script, "Run the scenario FILE")->type_name("FILE");
  play->add_flag("--interactive", options.interactive, "Read scenario commands from standard input")
      ->excludes(scriptOption);
  play->add_flag("--realtime", options.realtime, "Pace frames to the wall clock");
  play->add_flag("--debug", options.debug, "List and allow the test panel's buttons (win or fail a level at once)");
  play->add_option("--skill", skill, "The player bot's skill: careless, perfect or 0..1 (default 0.5)")
      ->type_name("SKILL")
      ->check([](const std::string& text) {
        return ParseSkill(text) ? std::string() : "must be careless, perfect or a number from 0 to 1, not " + text;
      });
  std::string world;
  std::vector<std::string> remote;
  play->add_option("--world", world,
                   "The game's surroundings (network, websites, remote values, device) from the JSON FILE")
      ->type_name("FILE");
  // One value per use keeps the option from taking the words after it, and TakeAll gathers the
  // uses: --remote a=1 --remote b=2 yields two entries.
  play->add_option("--remote", remote, "Publish a remote configuration value (repeatable)")
      ->type_name("KEY=VALUE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

  // The window's options.
  std::string size, orientation, renderer;
  std::vector<std::string> screenshots;
  auto* windowFlag =
      play->add_flag("--window", options.window, "Draw the game in a window, played with mouse and keyboard");
  play->add_option("--size", size, "The window's size in pixels (default 1280x720, 720x1280 in portrait)")
      ->type_name("WxH")
      ->needs(windowFlag);
  play->add_option("--orientation", orientation, "portrait or landscape (default)")
      ->type_name("ORIENTATION")
      ->check(CLI::IsMember({"portrait", "landscape"}))
      ->needs(windowFlag);
  play->add_option("--renderer", renderer,
                   "software, or accelerated (the GPU's; an error where there is none); default: accelerated where "
                   "the platform offers it")
      ->type_name("RENDERER")
      ->check(CLI::IsMember({"software", "accelerated"}))
      ->needs(windowFlag);
  // Each use appends two words to one flat list, so two uses give time, file, time, file. They are
  // paired up after the parse.
  play->add_option("--screenshot-at", screenshots,
                   "Write what the window shows at S simulated seconds to FILE.png (repeatable)")
      ->type_name("S FILE")
      ->expected(2)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->needs(windowFlag);

  // CLI11 would only say a subcommand is required; name the word it did not know.
  if (argc > 1 && argv[1][0] != '-' && std::string_view(argv[1]) != "play") {
    // Catches report and explore as well, should they get this far; main takes them out
    // beforehand.
    UsageError(app, "unknown command '" + std::string(argv[1]) + "'", err);
    return {std::nullopt, kUsageExitCode};
  }
  if (argc > 1 && argv[1][0] == '-') {
    const std::string_view first(argv[1]);
    // Only these are accepted ahead of the subcommand: "zorv --fps 30 play" ends here with a hint
    // about the order.
    if (first != "--help" && first != "-h" && first != "--version") {
      UsageError(app, "unknown option '" + std::string(first) + "' (options go after 'play')", err);
      return {std::nullopt, kUsageExitCode};
    }
  }
  try {
    // With no arguments both checks above are skipped, and the required subcommand makes this
    // throw, which ends as a usage error.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also leaves the parse by exception for help and version, with a success code; those
    // print their text and end with 0.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      (void)app.exit(e, out, err);  // --help, --version
      return {std::nullopt, 0};
    }
    const CLI::App& shown = play->parsed() ? *play : app;
    UsageError(shown, e.what(), err);
    return {std::nullopt, kUsageExitCode};
  }

  // The count tells a missing option from "--seconds 0", which is valid; options.seconds stays
  // empty only when none was given.
  if (secondsOption->count() > 0) {
    // NaN compares false with everything and would pass both range tests, so it has to be caught
    // by isfinite().
    if (!std::isfinite(seconds) || seconds < 0) {
      UsageError(*play, "--seconds must be a number of seconds, 0 or more", err);
      return {std::nullopt, kUsageExitCode};
    }
    if (seconds > kMaxSimulatedSeconds) {
      // Ten years of 365.25 days: 3652.5 times 86400 s.
      UsageError(*play, "--seconds must be at most 10 simulated years (315576000 s)", err);
      return {std::nullopt, kUsageExitCode};
    }
    options.seconds = seconds;
  }
  if (options.fps < 1 || options.fps > 10000) {
    UsageError(*play, "--fps must be between 1 and 10000", err);
    return {std::nullopt, kUsageExitCode};
  }
  // "-" and /dev/stdin are standard input: a pipe, not a file.
  if (scriptOption->count() > 0 && script != "-" && script != "/dev/stdin") {
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined counts as missing.
    if (!std::filesystem::exists(script, ec)) {
      UsageError(*play, "--script: no such file: " + script, err);
      return {std::nullopt, kUsageExitCode};
    }
    // Links are followed, so a link to a file passes, while a directory or a named pipe is
    // refused.
    if (!std::filesystem::is_regular_file(script, ec)) {
      UsageError(*play, "--script: not a file: " + script, err);
      return {std::nullopt, kUsageExitCode};
    }
  }
  // The option's check has read it already.
  if (!skill.empty()) options.skill = ParseSkill(skill).value_or(options.skill);
  for (const std::string& pair : remote) {
    // Splits at the first sign only: "url=a=b" gives the key "url" and the value "a=b". "key="
    // gives an empty value, and "=x" is refused for want of a key.
    const std::size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) {
      UsageError(*play, "--remote needs KEY=VALUE, not " + pair, err);
      return {std::nullopt, kUsageExitCode};
    }
    options.remote.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
  }
  if (options.window && options.interactive) {
    UsageError(*play, "--window and --interactive do not mix: the window takes the commands", err);
    return {std::nullopt, kUsageExitCode};
  }
  // Also false when the option is absent, which makes landscape the default.
  options.portrait = orientation == "portrait";
  if (!renderer.empty())
    options.renderer = renderer == "software" ? WindowRenderer::Software : WindowRenderer::Accelerated;
  if (!size.empty()) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // The fourth conversion is there to catch trailing text: "1280x720" converts three items,
    // "1280x720p" four and "1280" one, and only three is accepted.
    if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 || h < 64 ||
        w > 8192 || h > 8192) {
      UsageError(*play, "--size must be WIDTHxHEIGHT in pixels, 64 to 8192 each, not " + size, err);
      return {std::nullopt, kUsageExitCode};
    }
    options.windowWidth = w;
    options.windowHeight = h;
  }
  for (std::size_t i = 0; i + 1 < screenshots.size(); i += 2) {
    char* end = nullptr;
    const double at = std::strtod(screenshots[i].c_str(), &end);
    // An end still at the start means no number was found, and a character left there means
    // trailing text, as in "5s". strtod also reads "inf" and "nan", hence isfinite().
    if (end == screenshots[i].c_str() || *end != '\0' || !std::isfinite(at) || at < 0 || at > kMaxSimulatedSeconds) {
      UsageError(*play, "--screenshot-at needs SECONDS (0 or more) then FILE.png, not " + screenshots[i], err);
      return {std::nullopt, kUsageExitCode};
    }
    options.screenshots.emplace_back(at, screenshots[i + 1]);
  }
  // Stable, so files asked for at the same second keep their order from the command line.
  std::stable_sort(options.screenshots.begin(), options.screenshots.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  options.world = world;
  options.saveFolder = saveFolder;
  options.timeline = timeline;
  // Both spellings become "-", the one ReadFile recognises as standard input.
  options.script = script == "/dev/stdin" ? std::string("-") : script;
  return {options, 0};
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The parser expects the program's name first and the arguments from index 1. The pointers lead
  // into args, which outlives the call.
  std::vector<const char*> argv{"zorv"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
}

}  // namespace zorv
