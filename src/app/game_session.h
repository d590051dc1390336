#pragma once
// One run of the game: the engine, its save folder, the timeline, and the frame loop that
// scripts and the plain `zorv play` drive. Time only moves when the session runs frames.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ad_watch.h"
#include "app/autoplay.h"
#include "app/save_folder.h"
#include "app/timeline_writer.h"
#include "platform/engine/engine.h"
#include "platform/engine/recent_records.h"

namespace zorv {

struct SessionSettings {
  int fps = 60;
  std::uint64_t seed = 1;
  bool fresh = false;                                          // an empty temporary save folder, removed afterwards
  std::filesystem::path saveFolder;                            // empty (and not fresh): progress stays in memory
  std::filesystem::path timeline;                              // empty: no timeline
  double timeLimit = std::numeric_limits<double>::infinity();  // real seconds
  std::function<void(Engine&)> content;                        // registers the build list; the game's when empty
  std::function<void()> beforeFrame;                           // the wall-clock pacing of --realtime
  std::function<void(std::string_view)> onError;               // error lines of the game's log, as they come
  std::function<bool()> interrupted;                           // polled each frame: true ends the run (a stop signal)
  // Puts the surroundings' services in once the save folder is known; the built-in world when empty.
  std::function<void(Engine&, const std::filesystem::path& saveFolder)> services;
};

struct SceneVisit {
  std::string name;
  double realTime = 0;
};

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
  double realTime = 0;
};

class GameSession {
 public:
  explicit GameSession(SessionSettings settings);
  ~GameSession();  // ends the run if nobody did
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Opens the save and the timeline, registers the content, loads the first scene and runs
  // the frame at time zero. Returns a message when the run cannot start, among them a save
  // folder that another running game holds.
  [[nodiscard]] std::optional<std::string> Start();

  // Waits add up exactly: each one ends at the sum of all waits so far, whatever the frame
  // length. Both return false when the run stopped first (time limit or quit).
  bool Wait(double seconds);
  bool RunFrames(std::uint64_t count);
  // Runs on to the time limit (nothing happens without one).
  void RunToLimit();

  // Quits the game (the store flushes) and closes the timeline. Returns a message when the
  // timeline could not be written. Safe to call twice.
  std::optional<std::string> End();
  // After End: progress that should have been saved was not (the store said what).
  [[nodiscard]] bool SaveFailed() const noexcept { return saveFailed_; }

  [[nodiscard]] Engine& engine() noexcept { return engine_; }
  // The player bot; off until asked for.
  [[nodiscard]] Autoplay& autoplay() noexcept { return autoplay_; }
  // What the ad network and analytics were asked, as the timeline and the summary show it.
  [[nodiscard]] AdWatch& ads() noexcept { return ads_; }
  [[nodiscard]] double Now() const noexcept { return clock_.RealTime(); }
  [[nodiscard]] bool TimeUp() const noexcept;
  [[nodiscard]] bool Quit() const noexcept { return engine_.QuitRequested(); }
  [[nodiscard]] bool Interrupted() const { return settings_.interrupted && settings_.interrupted(); }
  // The timeline could not be written: the run stops at once.
  [[nodiscard]] bool TimelineFailed() const noexcept { return timelineFailed_; }
  [[nodiscard]] bool Stopped() const { return TimeUp() || Quit() || timelineFailed_ || Interrupted(); }
  [[nodiscard]] double QuitTime() const noexcept { return quitTime_; }
  [[nodiscard]] const std::filesystem::path& SaveFolder() const noexcept { return saveFolder_; }
  // The save folder held a saved game when the run started.
  [[nodiscard]] bool ContinuedSavedGame() const noexcept { return continued_; }

  // The log is kept as counts and a window, so a run of days does not grow: the last
  // kKeptLogLines lines, and every line since HoldLogFrom's number.
  static constexpr std::size_t kKeptLogLines = 1000;
  [[nodiscard]] const std::deque<LogLine>& LogLines() const noexcept { return logLines_.Items(); }
  // Every line logged so far; the next line's number.
  [[nodiscard]] std::uint64_t LogLineCount() const noexcept { return logLines_.Total(); }
  void HoldLogFrom(std::uint64_t number) { logLines_.HoldFrom(number); }
  // Lines containing `text` are followed from now on, from the first line still kept: FindLog
  // then answers for the whole run however long it gets.
  void WatchLog(const std::string& text);
  // The first line containing `text`: of the whole run when watched, else of the lines kept.
  [[nodiscard]] std::optional<LogLine> FindLog(std::string_view text) const;
  // The scenes entered with their times, then the store's values, sorted by key.
  [[nodiscard]] std::string Summary();

 private:
  void Step();
  void RunUntil(double realTime);
  void OnLog(LogLevel level, std::string_view text);

  // A long run enters hundreds of scenes: the summary shows the first and the last.
  static constexpr std::size_t kFirstScenes = 24, kLastScenes = 8;

  SessionSettings settings_;
  TempFolder fresh_;     // outlives the engine, so the store is closed before removal
  SaveFolderLock lock_;  // held until the store is closed
  std::filesystem::path saveFolder_;
  std::ofstream timelineFile_;
  Engine engine_;
  const Clock& clock_;
  Autoplay autoplay_{engine_};
  AdWatch ads_{engine_};
  std::unique_ptr<TimelineWriter> timeline_;
  std::vector<SceneVisit> firstScenes_;
  RecentRecords<SceneVisit> lastScenes_{kLastScenes + 1};  // one more: 33 in all are all shown
  RecentRecords<LogLine> logLines_{kKeptLogLines};
  std::map<std::string, std::optional<LogLine>, std::less<>> watched_;  // text -> its first line
  double deadline_ = 0;
  double quitTime_ = -1;
  bool started_ = false;
  bool ended_ = false;
  bool timelineFailed_ = false;
  int timelineErrno_ = 0;  // why the timeline could not be written, when the system said
  bool saveFailed_ = false;
  bool continued_ = false;
};

}  // namespace zorv
