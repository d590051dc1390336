#include "app/play_command.h"

#include <fmt/format.h>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "app/game_session.h"
#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "app/session_state.h"
#include "app/wall_clock_pacer.h"
#include "app/world_setup.h"

namespace zorv {

namespace {

constexpr int kFailedExitCode = 1;

bool ReadFile(const std::filesystem::path& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

int Interact(GameSession& session, std::istream& in, std::ostream& out, std::ostream& err) {
  ScenarioRunner runner(session);
  int exitCode = 0;
  out << FormatSessionState(CaptureSessionState(session.engine())) << std::flush;
  std::string line;
  for (int lineNumber = 1; !runner.Finished() && std::getline(in, line); ++lineNumber) {
    LineParse parsed = ParseScenarioLine(line);
    if (!parsed.Ok()) {
      err << "stdin:" << lineNumber << ": " << parsed.error << "\n" << std::flush;
      continue;
    }
    if (!parsed.command) continue;
    StepOutcome result = runner.Execute(*parsed.command);
    if (!result.ok) {
      err << "stdin:" << lineNumber << ": " << result.message << "\n" << std::flush;
      exitCode = kFailedExitCode;
    }
    out << FormatSessionState(CaptureSessionState(session.engine())) << std::flush;
  }
  if (runner.Finished() && !runner.QuitByScript()) out << fmt::format("time limit reached at {:.2f} s\n", session.Now());
  return exitCode;
}

}  // namespace

int RunPlay(const PlayOptions& options, std::istream& in, std::ostream& out, std::ostream& err,
            const std::function<void(Engine&)>& content) {
  const bool scripted = !options.script.empty();
  Scenario scenario;
  if (scripted) {
    std::string text;
    if (!ReadFile(options.script, text)) {
      err << "zorv: cannot read the script " << options.script.string() << "\n";
      return kUsageExitCode;
    }
    ScenarioParse parsed = ParseScenario(text, options.script.string());
    if (!parsed.Ok()) {
      for (const std::string& e : parsed.errors) err << e << "\n";
      return kUsageExitCode;
    }
    scenario = std::move(parsed.scenario);
  }

  SessionSettings settings;
  settings.fps = options.fps;
  settings.seed = options.seed;
  settings.fresh = options.fresh;
  settings.timeline = options.timeline;
  settings.content = content;
  if (!options.fresh) {
    if (!options.saveFolder.empty()) {
      settings.saveFolder = options.saveFolder;
    } else if (auto folder = DefaultSaveFolder()) {
      settings.saveFolder = *folder;
    } else {
      err << "zorv: no save folder: HOME and XDG_DATA_HOME are unset; use --save DIR or --fresh\n";
      return kUsageExitCode;
    }
  }
  const bool plain = !scripted && !options.interactive;
  if (plain) {
    settings.timeLimit = options.seconds.value_or(kDefaultPlaySeconds);
  } else if (options.seconds) {
    settings.timeLimit = *options.seconds;
  }
  std::shared_ptr<WallClockPacer> pacer;
  if (options.realtime) {
    pacer = std::make_shared<WallClockPacer>(1.0 / static_cast<double>(options.fps));
    settings.beforeFrame = [pacer] { pacer->WaitForNextFrame(); };
  }

  World world;
  std::string worldError;
  if (!LoadWorld(options.world, options.remote, world, worldError)) {
    err << "zorv: " << worldError << "\n";
    return kUsageExitCode;
  }
  settings.services = [world = std::move(world)](Engine& engine, const std::filesystem::path& folder) {
    InstallServices(engine, world, folder);
  };

  // A damaged save or an unwritable folder must not go unnoticed.
  settings.onError = [&err](std::string_view text) { err << "zorv: " << text << "\n"; };
  GameSession session(std::move(settings));
  if (auto error = session.Start()) {
    err << "zorv: " << *error << "\n";
    return kUsageExitCode;
  }

  int exitCode = 0;
  if (plain) {
    session.autoplay().SetEnabled(true);
    session.RunToLimit();
  } else if (options.interactive) {
    exitCode = Interact(session, in, out, err);
  } else {
    ScenarioRunner runner(session);
    RunOutcome outcome = runner.Run(scenario);
    if (outcome.exitCode != 0) {
      err << outcome.message << "\n";
      exitCode = outcome.exitCode;
    } else {
      if (!outcome.quitByScript) session.RunToLimit();  // --seconds past the script's end
      out << fmt::format("{}: passed ({} of {} commands, {:.2f} s){}\n", scenario.file, outcome.stepsRun,
                         scenario.steps.size(), session.Now(),
                         outcome.stoppedAtLimit ? " (stopped at the --seconds limit)" : "");
    }
  }
  const double endTime = session.Now();
  if (auto error = session.End()) {
    err << "zorv: " << *error << "\n";
    return exitCode != 0 ? exitCode : kUsageExitCode;
  }
  if (plain) out << fmt::format("Ran {:.2f} s, {} frames\n", endTime, session.engine().clock().FrameCount()) << session.Summary()
                  << session.autoplay().Summary();
  return exitCode;
}

}  // namespace zorv
