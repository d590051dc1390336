/*
 * Carries one play session from its options to an exit code. RunPlay reads and parses a script
 * first, builds the session settings with their callbacks, starts the session and then lets a
 * person, the bot, typed commands or the script drive it. Some callbacks refer to locals of
 * RunPlay, so the session must live and end inside that call. session.End() comes before the final
 * invariant checks and the save line, which look at what it leaves behind. The exit code is
 * settled last, and after a successful start a failed save overrides the other outcomes.
 */
#include "app/play_command.h"

#include <fmt/format.h>
#include <unistd.h>  // isatty

#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "app/game_session.h"
#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "app/session_invariants.h"
#include "app/session_state.h"
#include "app/stop_signals.h"
#include "app/wall_clock_pacer.h"
#include "app/world_setup.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/progress_store.h"

namespace zorv {

namespace {

// A failed command or expectation, a broken invariant, or a script cut short by the time limit.
constexpr int kFailedExitCode = 1;
// Returned ahead of the other codes once the session has ended, so a script that passed still
// reports a lost save.
constexpr int kNotSavedExitCode = 3;
// A script with more bad lines than this is not worth reading line by line.
constexpr std::size_t kMaxErrorsShown = 20;

// A script is read whole before it runs; endless input must not grow without bound.
constexpr std::size_t kMaxScriptBytes = 16 << 20;

// Both failures end the run with kUsageExitCode; they are kept apart for their messages.
enum class ScriptRead { Ok, Unreadable, TooLarge };

// Reads in chunks of 64 KiB. After TooLarge or Unreadable, text holds only the part read so far,
// so it must not be parsed.
ScriptRead ReadAll(std::istream& in, std::string& text) {
  text.clear();
  std::array<char, std::size_t{64} * 1024> chunk{};
  // A short last chunk makes read() fail although bytes arrived; gcount() keeps them. For 70000
  // bytes the first turn takes 65536, the second fails with 4464 still to append, and the third
  // finds gcount() at 0 and stops.
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    // Tested before the append, so text never grows past the limit: exactly 16 MiB is accepted,
    // one byte more is not.
    if (text.size() + static_cast<std::size_t>(in.gcount()) > kMaxScriptBytes) return ScriptRead::TooLarge;
    text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end sets the eof and fail bits, which is the normal way out of the loop; only the
  // bad bit means that reading broke.
  return in.bad() ? ScriptRead::Unreadable : ScriptRead::Ok;
}

// "-" is standard input, as in most commands.
ScriptRead ReadFile(const std::filesystem::path& file, std::istream& standardInput, std::string& text) {
  if (file == "-") return ReadAll(standardInput, text);
  std::ifstream in(file, std::ios::binary);
  if (!in) return ScriptRead::Unreadable;
  return ReadAll(in, text);
}

// "lines 4, 5 and 9", shortened when long.
std::string LineList(const std::vector<int>& lines) {
  constexpr std::size_t kShown = 10;
  std::string out = lines.size() == 1 ? "line " : "lines ";
  for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) {
    // Compared with the whole list, not with the part shown. Three lines give "4, 5 and 9"; of
    // twelve lines, ten are joined by commas alone and the count below adds " and 2 more", so "
    // and " appears once.
    if (i > 0) out += i + 1 == lines.size() ? " and " : ", ";
    out += std::to_string(lines[i]);
  }
  if (lines.size() > kShown) out += fmt::format(" and {} more", lines.size() - kShown);
  return out;
}

constexpr const char* kHelp =
    "Commands (one per line; a wait lets the game run):\n"
    "  press NAME             press a button listed below (or: press OPERATION [ARG])\n"
    "  wait S / frames N      let S seconds or N frames pass\n"
    "  move forward|back|left|right|stop, move X Z   walk (X, Z from -1 to 1)\n"
    "  turn DEGREES           turn right (negative: left), the camera too\n"
    "  aim                    face the nearest enemy\n"
    "  fire on|off            hold or release the trigger\n"
    "  rocket                 fire a rocket\n"
    "  enter / leave          get into or out of a car close by\n"
    "  autoplay on|off        let the player bot play during the waits\n"
    "  slide NAME VALUE       move a slider\n"
    "  set int|float|string KEY VALUE, expect ...   change or check progress\n"
    "  focus on|off, pause on|off                   as a phone would\n"
    "  ad close|earn, ad fail [load|show]           close or watch the ad on screen; fail the next\n"
    "  expect ad FORMAT shown|loaded|none, expect event NAME\n"
    "  expect banner banner|adaptive|native shown|hidden|none   the ad controller's banner views\n"
    "  expect overlay \"LABEL\"  a label drawn in the overlay's last frame\n"
    "  rate N                 give N stars (1..5) in the open rate dialog and press rate\n"
    "  help or ?              this list\n"
    "  quit                   save and leave (Ctrl-D or Ctrl-C too)\n";

// A press shows its effect: frames run until the screen changed and no scene is loading,
// or a second has passed (some presses change nothing on screen).
void SettleAfterPress(GameSession& session, const SessionState& before, bool debug) {
  Engine& engine = session.engine();
  // One second in frames. Rounded, because dividing by a step such as 1/60 may land just beside
  // 60, and a plain cast would then drop a frame.
  const auto most = static_cast<std::uint64_t>(std::llround(1.0 / engine.settings().frameStep));
  std::uint64_t i = 0;
  // before was captured ahead of the press, so a press that changed the screen at once, with no
  // load pending, runs no frame here.
  for (; i < most && !session.Stopped(); ++i) {
    if (!engine.HasPendingLoad() && !SameScreen(before, CaptureSessionState(engine, debug))) break;
    (void)session.RunFrames(1);
  }
  // A countdown to an ad: its end is the effect, the ad opening (or what stands in for it).
  const std::uint64_t countdown = most * 10;
  // Counts from zero again, up to ten seconds of frames (600 at 60 fps). It stops as soon as no
  // countdown is shown, so a press that starts none costs nothing.
  for (i = 0; i < countdown && !session.Stopped() && AdCountdownShown(engine); ++i) (void)session.RunFrames(1);
}

// Reads a line, runs it and prints the resulting state, until the input, the runner or the session
// ends. Lines that do not parse are reported and leave the exit code alone. A command that fails
// sets it to kFailedExitCode and the loop goes on, so later successes do not hide the failure.
int Interact(GameSession& session, std::istream& in, std::ostream& out, std::ostream& err, bool debug) {
  ScenarioRunner runner(session);
  int exitCode = 0;
  out << "Zorv, interactive: type a command and Enter; help (or ?) lists them. Press a button listed below, or wait to "
         "let the game run.\n"
      << FormatSessionState(CaptureSessionState(session.engine(), debug)) << std::flush;
  std::string line;
  // The increment also runs on continue, so blank, overlong and wrong lines count too and the
  // number in a message is that of the line read.
  for (int lineNumber = 1; !runner.Finished() && !session.Stopped(); ++lineNumber) {
    const LineRead read = ReadScenarioLine(in, line);
    if (read == LineRead::End) break;
    if (read == LineRead::TooLong) {
      err << "stdin:" << lineNumber << ": " << ScenarioLineTooLong() << "\n" << std::flush;
      continue;
    }
    std::vector<std::string> words;
    std::string splitError;
    // Answered before the scenario parser sees the line, and without running a frame. The word
    // count matters: "help" followed by anything else goes on to the parser.
    if (SplitScenarioWords(line, words, splitError) && words.size() == 1 && (words[0] == "help" || words[0] == "?")) {
      out << kHelp << FormatSessionState(CaptureSessionState(session.engine(), debug)) << std::flush;
      continue;
    }
    LineParse parsed = ParseScenarioLine(line);
    if (!parsed.Ok()) {
      err << "stdin:" << lineNumber << ": " << parsed.error << "\n" << std::flush;
      continue;
    }
    // A line may parse without error and still hold no command; nothing changed, so the state is
    // not printed again.
    if (!parsed.command) continue;
    // A full-screen ad covers every button: a finger on the screen meets the ad.
    if (std::holds_alternative<cmd::Press>(*parsed.command) || std::holds_alternative<cmd::Hold>(*parsed.command))
      if (const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(session.engine()); sandbox && sandbox->ShowsAd()) {
        // Refused before Execute, so the exit code stays as it was, unlike for a command that ran
        // and failed.
        err << "stdin:" << lineNumber << ": " << kCoveredByAd << "\n" << std::flush;
        out << FormatSessionState(CaptureSessionState(session.engine(), debug)) << std::flush;
        continue;
      }
    // Must be taken before Execute: a later snapshot could already contain the press's effect, and
    // SettleAfterPress would then wait its full second for a change it cannot see.
    const SessionState before = CaptureSessionState(session.engine(), debug);
    StepOutcome result = runner.Execute(*parsed.command);
    if (!result.ok) {
      err << "stdin:" << lineNumber << ": " << result.message << "\n" << std::flush;
      exitCode = kFailedExitCode;
    } else if (std::holds_alternative<cmd::Press>(*parsed.command) ||
               std::holds_alternative<cmd::Rate>(*parsed.command)) {
      SettleAfterPress(session, before, debug);
    } else if (std::holds_alternative<cmd::Ad>(*parsed.command)) {
      // Closed or watched: the ad leaves at the network's next step, and the game shows again.
      const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(session.engine());
      const auto most = static_cast<std::uint64_t>(std::llround(1.0 / session.engine().settings().frameStep));
      // Waits at most one second of frames and stops once the ad is gone. Without a sandbox, or
      // with no ad on screen, no frame runs.
      for (std::uint64_t i = 0; sandbox && sandbox->ShowsAd() && i < most && !session.Stopped(); ++i)
        (void)session.RunFrames(1);
    }
    // A stopped session gets no further state; the lines after the loop say how it ended, or
    // RunPlay does for a signal.
    if (session.Stopped()) break;
    out << FormatSessionState(CaptureSessionState(session.engine(), debug)) << std::flush;
  }
  // RunPlay names the signal itself, so an interrupted session adds no line about quitting or the
  // time limit.
  if (session.Interrupted()) return exitCode;
  if (session.Quit() && !runner.QuitByScript()) {
    // The exit dialog's yes: the game ended the session as a player would expect.
    out << fmt::format("the game quit at {:.2f} s\n", session.QuitTime()) << std::flush;
  } else if (runner.Finished() && !runner.QuitByScript()) {
    out << fmt::format("time limit reached at {:.2f} s\n", session.Now());
  }
  return exitCode;
}

// "simulated 812.3 s, 4 wins, 61234 fps", rewritten in place once the run has taken a while.
class ProgressLine {
 public:
  void Tick(GameSession& session, std::ostream& err) {
    // The cheap count comes first, so the clock is read once in 256 frames and a fast run is not
    // slowed by its own progress line.
    if (++frames_ % 256 != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::seconds(3) || now - last_ < std::chrono::milliseconds(250)) return;
    // Measured from this object's construction, before the session starts. The rate is thus an
    // average that includes start-up: 768000 frames after 4 s show as 192000 fps.
    const double wall = std::chrono::duration<double>(now - start_).count();
    const AutoplayStats& stats = session.autoplay().Stats();
    // The carriage return goes back to the start of the line, and the escape sequence after the
    // text erases what a longer earlier line left behind.
    err << fmt::format("\r  simulated {:.1f} s, {} wins, {:.0f} fps \x1b[K", session.Now(),
                       stats.won[1] + stats.won[2] + stats.won[3], static_cast<double>(frames_) / wall)
        << std::flush;
    last_ = now;
    shown_ = true;
  }
  void Clear(std::ostream& err) {
    // Without a drawn line nothing is written, so short runs and redirected output get no control
    // codes.
    if (shown_) err << "\r\x1b[K" << std::flush;
    shown_ = false;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  // Starts at the clock's epoch, so the 250 ms spacing does not hold back the first drawing.
  std::chrono::steady_clock::time_point last_{};
  std::uint64_t frames_ = 0;
  bool shown_ = false;
};

// Where the progress of this run went, in the words a newcomer needs.
std::string SaveLine(GameSession& session, const PlayOptions& options) {
  // The order of the tests decides the wording. Stores that keep nothing on disk are named before
  // SaveFailed() is asked, and a replaced damaged file comes before the choice between a continued
  // and a new saved game, which would not mention it.
  if (options.fresh) return "Saved game: none, --fresh uses an empty save thrown away at the end.\n";
  Engine& engine = session.engine();
  const std::string file = (session.SaveFolder() / "progress.sqlite").string();
  if (engine.store().IsReadOnly())
    return "Saved game: loaded read-only from " + file + "; this session was not saved.\n";
  if (!engine.store().IsPersistent())
    return "Saved game: none, progress was kept in memory only; this session was not saved.\n";
  if (session.SaveFailed()) return "Saved game: NOT saved to " + file + " (see the error above).\n";
  if (engine.store().ReplacedDamagedFile())
    return "Saved game: progress saved to " + file +
           ", a new saved game: the damaged one was moved aside (see the error above).\n";
  return "Saved game: progress saved to " + file +
         (session.ContinuedSavedGame() ? ", continuing the saved game there.\n" : ", a new saved game.\n");
}

}  // namespace

// Whatever can be refused early (script, save folder, world) is checked before a session exists,
// so these failures return without anything to end. The session's callbacks capture err and
// running by reference and use the frontEnd pointer, so all of them must stay valid until the
// session is gone.
int RunPlay(const PlayOptions& options, std::istream& in, std::ostream& out, std::ostream& err,
            const std::function<void(Engine&)>& content, const PlayFrontEnd* frontEnd) {
  const bool scripted = !options.script.empty();
  Scenario scenario;
  if (scripted) {
    std::string text;
    switch (ReadFile(options.script, in, text)) {
      case ScriptRead::Ok: break;
      case ScriptRead::Unreadable:
        err << "zorv: cannot read the script " << options.script.string() << "\n";
        return kUsageExitCode;
      case ScriptRead::TooLarge:
        // The shift turns bytes back into MiB: 16777216 gives 16.
        err << "zorv: the script " << options.script.string() << " is larger than " << (kMaxScriptBytes >> 20)
            << " MiB; not read\n";
        return kUsageExitCode;
    }
    ScenarioParse parsed = ParseScenario(text, options.script == "-" ? "stdin" : options.script.string());
    if (!parsed.Ok()) {
      // With 23 errors, 20 are printed and the next line says "and 3 more". One bad line is enough
      // to keep the whole script from running.
      for (std::size_t i = 0; i < parsed.errors.size() && i < kMaxErrorsShown; ++i) err << parsed.errors[i] << "\n";
      if (parsed.errors.size() > kMaxErrorsShown) err << "and " << parsed.errors.size() - kMaxErrorsShown << " more\n";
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
  // A fresh run looks up no folder, so it also works where neither HOME nor XDG_DATA_HOME is set.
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
  // With a script or typed commands a front end still gets its callbacks, but the commands drive
  // the run.
  const bool windowed = frontEnd && !scripted && !options.interactive;  // a person plays
  const bool plain = !scripted && !options.interactive && !windowed;
  // Only the bot's run gets a default limit. The other modes end with their script, their input or
  // the closed window, and are limited only on request; an explicit 0 counts as a request.
  if (plain) {
    settings.timeLimit = options.seconds.value_or(kDefaultPlaySeconds);
  } else if (options.seconds) {
    settings.timeLimit = *options.seconds;
  }
  World world;
  std::string worldError;
  if (!LoadWorld(options.world, options.remote, world, worldError)) {
    err << "zorv: " << worldError << "\n";
    return kUsageExitCode;
  }
  // Real probes wait on real servers: their 7 s timeout and their answers come on the wall clock,
  // so the run is paced to it and the 2 s settle wait (on the game's clock) keeps step with them.
  std::shared_ptr<WallClockPacer> pacer;
  if (options.realtime || world.realProbes) {
    // One frame lasts 1 / fps seconds of wall time, about 16.7 ms at 60 fps. The pacer is shared
    // because callbacks keep copies of the pointer; it stays null in an unpaced run.
    pacer = std::make_shared<WallClockPacer>(1.0 / static_cast<double>(options.fps));
    settings.beforeFrame = [pacer] { pacer->WaitForNextFrame(); };
  }
  // A long plain run on a terminal shows it is alive; a pipe or a file gets nothing extra.
  auto progress = std::make_shared<ProgressLine>();
  // Captured by reference below because the session does not exist until the settings are
  // complete. It is null before construction and again before End(), so frames run then draw no
  // progress.
  GameSession* running = nullptr;
  if (plain && isatty(STDERR_FILENO) == 1) {
    // Replaces the pacing callback set above, so it has to do the pacing itself.
    settings.beforeFrame = [pacer, progress, &running, &err] {
      if (pacer) pacer->WaitForNextFrame();
      if (running) progress->Tick(*running, err);
    };
  }

  // The world is moved into the callback and must not be read from here on; realProbes was needed
  // earlier.
  settings.services = [world = std::move(world)](Engine& engine, const std::filesystem::path& folder) {
    InstallServices(engine, world, folder);
  };

  // A damaged save or an unwritable folder must not go unnoticed.
  settings.onError = [&err](std::string_view text) { err << "zorv: " << text << "\n"; };
  settings.interrupted = [] { return StopSignal() != 0; };
  if (frontEnd) {
    // Wraps the callback set so far, which is moved into the capture before the assignment
    // replaces it. Pacing comes first, then the front end's own work.
    settings.beforeFrame = [paced = std::move(settings.beforeFrame), frontEnd] {
      if (paced) paced();
      if (frontEnd->beforeFrame) frontEnd->beforeFrame();
    };
    // Replaces the callback above, so the signal test is repeated; without it a signal would not
    // stop a run with a front end.
    settings.interrupted = [frontEnd] { return StopSignal() != 0 || (frontEnd->closed && frontEnd->closed()); };
  }
  // Taken before construction and Start(), and read after End(), so the reported wall time
  // includes starting up and ending.
  const auto wallStart = std::chrono::steady_clock::now();
  GameSession session(std::move(settings));
  running = &session;
  if (auto error = session.Start()) {
    err << "zorv: " << *error << "\n";
    return kUsageExitCode;
  }

  // Set in every mode, since "autoplay on" can bring in the bot during scripted or typed play.
  session.autoplay().SetSkill(options.skill);
  // Called after a successful Start() and before the frames driven below, so the front end can set
  // itself up on a running session.
  if (frontEnd && frontEnd->started) frontEnd->started(session);
  int exitCode = 0;
  if (windowed) {
    while (!session.Stopped()) (void)session.RunFrames(1);
  } else if (plain) {
    session.autoplay().SetEnabled(true);
    session.RunToLimit();
  } else if (options.interactive) {
    exitCode = Interact(session, in, out, err, options.debug);
  } else {
    ScenarioRunner runner(session);
    RunOutcome outcome = runner.Run(scenario);
    // A script that failed keeps its own code and message, even if the limit or a signal came as
    // well.
    if (outcome.exitCode != 0) {
      err << outcome.message << "\n";
      exitCode = outcome.exitCode;
    } else if (session.Interrupted() || session.TimelineFailed()) {
      // Said below.
    } else if (outcome.stoppedAtLimit) {
      // What the script asked for did not all happen: that is not a pass.
      err << fmt::format("{}:{}: not run: the --seconds limit of {:.2f} s came first; {} of {} commands not run ({})\n",
                         scenario.file, outcome.linesNotRun.front(), session.Now(), outcome.linesNotRun.size(),
                         scenario.steps.size(), LineList(outcome.linesNotRun));
      exitCode = kFailedExitCode;
    } else {
      if (!outcome.quitByScript) session.RunToLimit();  // --seconds past the script's end
      // Asked again because a signal can arrive during the extra time just played; such a run is
      // not reported as passed.
      if (!session.Interrupted())
        out << fmt::format("{}: passed ({} of {} commands, {:.2f} s)\n", scenario.file, outcome.stepsRun,
                           scenario.steps.size(), session.Now());
    }
  }
  // Erased before the messages below, which would otherwise continue on the progress line.
  progress->Clear(err);
  running = nullptr;
  // Read before End(), so the reported times are those at which play stopped.
  const double endTime = session.Now();
  // Read once, so the message and the exit code speak of the same signal even if another one
  // arrives later.
  const int signal = StopSignal();
  if (signal != 0) err << fmt::format("zorv: {} at {:.2f} s: quitting\n", SignalName(signal), endTime) << std::flush;
  // The error is held until the summary is printed, and it sets the exit code only if nothing
  // failed before it.
  const std::optional<std::string> timelineError = session.End();
  // "invariants on": the promises that only the end of a run can show (the store, its reload).
  if (SessionInvariants* checks = SessionInvariants::Of(session.engine());
      checks && checks->Reporting() && exitCode == 0 && !checks->Violation()) {
    // Reached only when the run has passed so far and no invariant is already broken, so an
    // earlier failure is not followed by a second one. Without a save folder the path is empty.
    checks->Finish(session.SaveFolder().empty() ? std::filesystem::path() : session.SaveFolder() / "progress.sqlite");
    if (const auto& v = checks->Violation()) {
      err << fmt::format("{}: expected invariant {} to hold, got it broken at {:.3f} s: {}\n", scenario.file, v->name,
                         v->time, v->detail);
      exitCode = kFailedExitCode;
    }
  }
  const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (plain || windowed) {
    // A window run ends with the same account as a headless one.
    out << (plain ? fmt::format("Simulated {:.2f} s ({} frames at {} fps) in {:.2f} s of wall time; the player bot "
                                "played.\n",
                                endTime, session.engine().clock().FrameCount(), options.fps, wallSeconds)
                  : fmt::format("Played {:.2f} s ({} frames at {} fps) in the window, {:.2f} s of wall time.\n",
                                endTime, session.engine().clock().FrameCount(), options.fps, wallSeconds))
        << SaveLine(session, options) << session.Summary() << session.autoplay().Summary() << session.ads().Summary();
  }
  if (timelineError) {
    err << "zorv: " << *timelineError << "\n";
    if (exitCode == 0) exitCode = kUsageExitCode;
  }
  // Comes first among these returns: a lost save outranks a failed script, a timeline error and a
  // signal.
  if (session.SaveFailed()) return kNotSavedExitCode;  // the store's error line said what is lost
  if (timelineError) return exitCode;
  // A signal shows in the exit code only when nothing else failed. Closing the window sets no
  // signal, so that run keeps 0.
  if (signal != 0 && exitCode == 0) return ExitCodeForSignal(signal);
  return exitCode;
}

}  // namespace zorv
