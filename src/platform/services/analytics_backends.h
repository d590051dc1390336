#pragma once
// The two analytics back-ends as sandboxes: they record what they were sent and fail on command.
// A failed send returns false with the failure's text in LastError() and records nothing.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace zorv {

struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, std::int64_t, double> value;
};

// Events with an ordered list of typed parameters, or a name alone.
class AppAnalyticsService {
 public:
  struct Event {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
  };

  bool LogEvent(std::string name, std::vector<AnalyticsParameter> parameters = {});

  [[nodiscard]] const std::vector<Event>& Sent() const noexcept { return sent_; }
  void ClearSent() noexcept { sent_.clear(); }
  // The next `count` sends fail (-1: every send until set again).
  void FailNext(int count, std::string error = "analytics service unavailable");
  [[nodiscard]] const std::string& LastError() const noexcept { return lastError_; }

 private:
  std::vector<Event> sent_;
  int failures_ = 0;
  std::string failText_;
  std::string lastError_;
};

// Custom events with named text values.
class EngineAnalyticsService {
 public:
  struct Event {
    std::string name;
    std::map<std::string, std::string> values;
  };

  bool CustomEvent(std::string name, std::map<std::string, std::string> values = {});

  [[nodiscard]] const std::vector<Event>& Sent() const noexcept { return sent_; }
  void ClearSent() noexcept { sent_.clear(); }
  void FailNext(int count, std::string error = "analytics service unavailable");
  [[nodiscard]] const std::string& LastError() const noexcept { return lastError_; }

 private:
  std::vector<Event> sent_;
  int failures_ = 0;
  std::string failText_;
  std::string lastError_;
};

}  // namespace zorv
