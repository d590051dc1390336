#pragma once
// The two analytics back-ends as sandboxes: they record what they were sent and fail on command.
// A failed send returns false with the failure's text in LastError() and records nothing.
// Each keeps the last kKeptEvents events it was sent and counts all of them, so a run of days
// does not grow; the command reads them after every frame.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/recent_records.h"

namespace zorv {

struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, std::int64_t, double> value;
};

// What both back-ends share: the record of what was sent and the failures on command.
template <class E>
class RecordingAnalyticsBackend {
 public:
  using Event = E;
  static constexpr std::size_t kKeptEvents = 1000;

  // The last kKeptEvents events sent, oldest first.
  [[nodiscard]] const std::deque<Event>& Sent() const noexcept { return sent_.Items(); }
  // The same with the count of every event sent, for readers that follow along.
  [[nodiscard]] const RecentRecords<Event>& SentLog() const noexcept { return sent_; }
  void ClearSent() noexcept { sent_.Clear(); }
  // The next `count` sends fail (-1: every send until set again).
  void FailNext(int count, std::string error = "analytics service unavailable") {
    failures_ = count < -1 ? -1 : count;
    failText_ = std::move(error);
  }
  [[nodiscard]] const std::string& LastError() const noexcept { return lastError_; }

 protected:
  bool Record(Event event) {
    if (failures_ != 0) {
      if (failures_ > 0) --failures_;
      lastError_ = failText_;
      return false;
    }
    sent_.Push(std::move(event));
    return true;
  }

 private:
  RecentRecords<Event> sent_{kKeptEvents};
  int failures_ = 0;
  std::string failText_;
  std::string lastError_;
};

struct AppAnalyticsEvent {
  std::string name;
  std::vector<AnalyticsParameter> parameters;
};

// Events with an ordered list of typed parameters, or a name alone.
class AppAnalyticsService : public RecordingAnalyticsBackend<AppAnalyticsEvent> {
 public:
  bool LogEvent(std::string name, std::vector<AnalyticsParameter> parameters = {}) {
    return Record(Event{std::move(name), std::move(parameters)});
  }
};

struct EngineAnalyticsEvent {
  std::string name;
  std::map<std::string, std::string> values;
};

// Custom events with named text values.
class EngineAnalyticsService : public RecordingAnalyticsBackend<EngineAnalyticsEvent> {
 public:
  bool CustomEvent(std::string name, std::map<std::string, std::string> values = {}) {
    return Record(Event{std::move(name), std::move(values)});
  }
};

}  // namespace zorv
