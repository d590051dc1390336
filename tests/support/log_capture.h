#pragma once
// The lines an engine's log writes from now on, and the thread that wrote each, kept for a
// test to read.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/engine/log.h"

namespace zorv::testing_support {

class LogCapture {
 public:
  enum class Keep { All, Errors, Warnings, Problems };  // Problems: warnings and errors

  explicit LogCapture(Keep keep = Keep::All) : keep_(keep) {}
  explicit LogCapture(Log& log, Keep keep = Keep::All) : keep_(keep) { Listen(log); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Keeps what `log` writes from now on too, as a new engine's log after a gone one's.
  void Listen(Log& log) {
    // The listener shares the lines, so either side may go first: an engine that logs while it
    // is torn down after the capture writes into lines that still exist.
    log.AddListener([kept = kept_, keep = keep_](LogLevel level, std::string_view text) {
      if (!Keeps(keep, level)) return;
      kept->lines.emplace_back(text);
      kept->threads.push_back(std::this_thread::get_id());
    });
  }

  // A line containing `text`.
  [[nodiscard]] bool Logged(std::string_view text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  // A line that is `line` exactly, and how many there are.
  [[nodiscard]] bool LoggedLine(std::string_view line) const { return TimesLogged(line) > 0; }
  [[nodiscard]] int TimesLogged(std::string_view line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

 private:
  static bool Keeps(Keep keep, LogLevel level) {
    switch (keep) {
      case Keep::All: return true;
      case Keep::Errors: return level == LogLevel::Error;
      case Keep::Warnings: return level == LogLevel::Warning;
      case Keep::Problems: return level != LogLevel::Info;
    }
    return true;
  }

  struct Kept {
    std::vector<std::string> lines;
    std::vector<std::thread::id> threads;
  };
  Keep keep_;
  std::shared_ptr<Kept> kept_ = std::make_shared<Kept>();

 public:
  std::vector<std::string>& lines = kept_->lines;
  std::vector<std::thread::id>& threads = kept_->threads;
};

}  // namespace zorv::testing_support
