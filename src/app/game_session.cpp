/*
 * Runs one game from opening its save folder to closing its timeline, and keeps the log, scene and
 * failure records callers read. Listeners are attached on construction; Start then prepares
 * folder, timeline, store, services and content in that order and runs the first frame. Wait,
 * RunFrames and RunToLimit all advance time through Step, one whole frame at a time. Waits share a
 * running deadline, so rounding to frames does not pile up. End quits the engine before it closes
 * the timeline, and the destructor calls it if nobody has.
 */
#include "app/game_session.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

#include "app/world_setup.h"
#include "content/game_content.h"
#include "platform/services/progress_store.h"

namespace zorv {

namespace {
// Frame times are sums of 1/fps; this keeps 426 frames of 1/60 s counted as 7.1 s.
constexpr double kTimeSlack = 1e-6;

// A rate below 1 counts as 1, which keeps the division away from zero and the step positive.
EngineSettings EngineSettingsFor(const SessionSettings& s) {
  EngineSettings e;
  e.frameStep = 1.0 / static_cast<double>(std::max(1, s.fps));
  e.seed = s.seed;
  return e;
}
}  // namespace

// The engine is built from the stored settings, because the parameter has already been moved from;
// this relies on settings_ being declared before engine_, and engine_ before clock_. The listeners
// capture this session, so it must stay at one address.
GameSession::GameSession(SessionSettings settings)
    : settings_(std::move(settings)), engine_(EngineSettingsFor(settings_)), clock_(engine_.clock()) {
  engine_.log().AddListener([this](LogLevel level, std::string_view text) { OnLog(level, text); });
  engine_.OnSceneLoaded([this](const Scene& scene) {
    if (firstScenes_.size() < kFirstScenes) {
      firstScenes_.push_back({scene.Name(), Now()});
    } else {
      lastScenes_.Push({scene.Name(), Now()});
    }
  });
  engine_.events().AddListener([this](const EngineEvent& event) {
    // Negative means no quit yet, so only the first quit event sets the time.
    if (event.type == "quit" && quitTime_ < 0) quitTime_ = Now();
  });
}

// The message from End is lost here; a caller that wants to report a timeline failure must call
// End itself.
GameSession::~GameSession() { (void)End(); }

void GameSession::OnLog(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text), Now()};
  // Done before the line is moved into the window below. A watched text that already has its line
  // keeps it, so later matches never replace the first.
  for (auto& [watchedText, first] : watched_)
    if (!first && line.text.find(watchedText) != std::string::npos) first = line;
  logLines_.Push(std::move(line));
  if (level == LogLevel::Error && settings_.onError) settings_.onError(text);
}

void GameSession::WatchLog(const std::string& text) {
  if (watched_.contains(text)) return;
  // The search runs before the text is added, so FindLog looks through the kept lines here instead
  // of finding an empty watch entry.
  watched_.emplace(text, FindLog(text));
}

std::optional<LogLine> GameSession::FindLog(std::string_view text) const {
  // For a watched text this answer is final, even when it is "not seen yet"; the window is not
  // searched again.
  if (auto watched = watched_.find(text); watched != watched_.end()) return watched->second;
  for (const LogLine& line : logLines_.Items())
    if (line.text.find(text) != std::string::npos) return line;
  return std::nullopt;
}

std::optional<std::string> GameSession::Start() {
  // A second call does nothing and returns no message, even if the first one failed, so the first
  // result is the one to check.
  if (started_) return std::nullopt;
  started_ = true;
  if (settings_.fresh) {
    std::string error;
    if (!fresh_.Create(error)) return error;
    saveFolder_ = fresh_.Path();
  } else {
    saveFolder_ = settings_.saveFolder;
  }
  if (!saveFolder_.empty()) {
    // Two games on one folder would each write their own progress over the other's.
    long holder = 0;
    std::string error;
    switch (lock_.Acquire(saveFolder_, holder, error)) {
      case SaveFolderLock::Result::Busy: {
        const std::string who = holder > 0 ? "process " + std::to_string(holder) : std::string("another process");
        return "the save folder " + saveFolder_.string() + " is in use by " + who +
               " (another zorv); use --fresh or another --save DIR";
      }
      case SaveFolderLock::Result::Unavailable:
        return "cannot make sure no other zorv uses the save folder " + saveFolder_.string() + ": " + error +
               "; use --fresh or another --save DIR";
      case SaveFolderLock::Result::Locked:
      // A read-only folder goes on just like a locked one; only Busy and Unavailable stop the
      // start.
      case SaveFolderLock::Result::ReadOnly: break;
    }
    std::error_code ec;
    // Asked before the store is opened, so opening cannot influence the answer. With the error
    // code a failed check counts as no saved game instead of throwing.
    continued_ = std::filesystem::exists(saveFolder_ / "progress.sqlite", ec);
  }
  // Only once the folder is ours: a copy that is refused must not wipe the timeline of the one
  // that runs, and the timeline must never be written over the progress it records.
  if (!settings_.timeline.empty()) {
    if (!saveFolder_.empty() && IsSaveFolderFile(saveFolder_, settings_.timeline)) {
      return "the timeline file " + settings_.timeline.string() + " is one of the save folder's own files in " +
             saveFolder_.string() + "; choose another --timeline FILE";
    }
    // Cleared so that an old error is not reported as the reason; 0 afterwards means the system
    // gave none and the message leaves it out. The value is copied at once below, before building
    // the text can change it.
    errno = 0;
    timelineFile_.open(settings_.timeline, std::ios::out | std::ios::trunc);
    if (!timelineFile_) {
      const int reason = errno;
      return "cannot open the timeline file " + settings_.timeline.string() + " for writing" +
             (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string());
    }
    timeline_ = std::make_unique<TimelineWriter>(engine_, timelineFile_);
  }
  // A store that cannot be opened logs why and the game goes on in memory.
  if (!saveFolder_.empty()) {
    (void)engine_.store().Open(saveFolder_ / "progress.sqlite");
    // A damaged store set aside is not the game this run continues.
    if (engine_.store().ReplacedDamagedFile()) continued_ = false;
  }
  if (settings_.services) {
    settings_.services(engine_, saveFolder_);
  } else {
    World world;
    std::string error;
    if (LoadWorld({}, {}, world, error)) InstallServices(engine_, world, saveFolder_);
  }

  if (settings_.content) {
    settings_.content(engine_);
  } else {
    RegisterGameContent(engine_);
  }
  // Scene 0 can only be loaded once the content has filled the build list.
  if (engine_.SceneCountInBuild() == 0) return std::string("the build list has no scenes");
  engine_.LoadScene(0);
  Step();  // the first frame happens at time zero
  // Later waits are counted from here.
  deadline_ = Now();
  return std::nullopt;
}

// Without the slack, a limit of 7.1 s at 60 fps could run a 427th frame when the summed steps fall
// just short.
bool GameSession::TimeUp() const noexcept { return Now() >= settings_.timeLimit - kTimeSlack; }

void GameSession::Step() {
  if (settings_.beforeFrame) settings_.beforeFrame();
  // The bot acts before the frame runs, so what it does is there for this frame.
  if (autoplay_.Enabled()) autoplay_.Tick();
  engine_.RunFrame();
  ads_.Tick();  // before the timeline writes the frame's second
  if (timeline_) {
    timeline_->Tick();
    // The failure is remembered for good: every run loop tests the flag and stops.
    if (!timeline_->Good()) {
      timelineFailed_ = true;
      timelineErrno_ = errno;  // from the write that just failed
    }
  }
}

void GameSession::RunUntil(double realTime) {
  const double end = std::min(realTime, settings_.timeLimit);
  while (!Quit() && !timelineFailed_ && !Interrupted() && Now() < end - kTimeSlack) Step();
}

bool GameSession::Wait(double seconds) {
  if (Stopped()) return false;
  // Added to the previous deadline, not to the current time. At 60 fps, three waits of 0.01 s from
  // zero end at 0.01, 0.02 and 0.03: the first two run a frame each, and the third runs none
  // because 0.033 s have already passed.
  deadline_ += seconds;
  RunUntil(deadline_);
  // Ending exactly on the limit still counts as a full wait. With a limit of 10 s and a deadline
  // at 9, a wait of 1 returns true; a wait of 2 runs to 10 and returns false.
  return !Quit() && !timelineFailed_ && !Interrupted() && deadline_ <= settings_.timeLimit + kTimeSlack;
}

bool GameSession::RunFrames(std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) {
    if (Stopped()) return false;
    Step();
  }
  // Frames move time without a wait, so the deadline is brought along; otherwise the next wait
  // would be shortened by the frames just run.
  deadline_ = Now();
  // The time limit is not asked here: if the last frame reaches it, the count was still completed.
  return !Quit() && !timelineFailed_ && !Interrupted();
}

void GameSession::RunToLimit() {
  // With an infinite limit the loop would have no end time of its own.
  if (std::isfinite(settings_.timeLimit)) RunUntil(settings_.timeLimit);
}

std::optional<std::string> GameSession::End() {
  if (ended_) return std::nullopt;
  ended_ = true;
  engine_.Quit();
  // A store in memory only said so when it opened; one that lost its file at quit did not.
  const ProgressStore& store = engine_.store();
  // Meaningful only after the quit above, which is when the store flushes; entries still dirty
  // then did not reach the file.
  saveFailed_ = store.IsPersistent() && store.DirtyCount() > 0;
  if (!timeline_) return std::nullopt;
  errno = 0;
  timeline_.reset();  // stops listening and flushes
  // Read after the writer's flush but before closing, so a failed write and a failed close can be
  // told apart and the earliest known reason is kept.
  const bool good = timelineFile_.good();
  if (!good && timelineErrno_ == 0) timelineErrno_ = errno;
  timelineFile_.close();
  if (good && timelineFile_.fail() && timelineErrno_ == 0) timelineErrno_ = errno;
  if (!good || timelineFile_.fail())
    return "writing the timeline file " + settings_.timeline.string() + " failed" +
           (timelineErrno_ != 0 ? std::string(": ") + std::strerror(timelineErrno_) : std::string());
  return std::nullopt;
}

std::string GameSession::Summary() {
  std::string out = "Scenes:\n";
  for (const SceneVisit& visit : firstScenes_) out += fmt::format("  {:8.2f}  {}\n", visit.realTime, visit.name);
  const std::deque<SceneVisit>& last = lastScenes_.Items();
  std::size_t from = 0;
  // More entries than the window holds means some were dropped. With 34 scenes, 24 are listed
  // first and 10 went to the window, which keeps 9: the text says 2 more and the list starts at
  // index 1, showing the last 8.
  if (lastScenes_.Total() > last.size()) {
    out += fmt::format("  ... {} more\n", lastScenes_.Total() - kLastScenes);
    from = last.size() - kLastScenes;
  }
  for (std::size_t i = from; i < last.size(); ++i)
    out += fmt::format("  {:8.2f}  {}\n", last[i].realTime, last[i].name);
  out += "Progress:\n";
  const auto entries = engine_.store().Entries();
  if (entries.empty()) out += "  (empty)\n";
  for (const auto& [key, value] : entries) out += fmt::format("  {} = {}\n", key, value.ToText());
  return out;
}

}  // namespace zorv
