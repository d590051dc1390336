/*
 * Sends on both back-ends ask the failure budget first: a failing one keeps the configured text as
 * the last error and returns false, any other is appended to the sent events and returns true.
 */
#include "platform/services/analytics_backends.h"

#include <utility>

namespace zorv {
namespace {
// Consumes one failure of the budget; -1 fails every time.
bool TakeFailure(int& failures) noexcept {
  if (failures == 0) return false;
  // After FailNext(2) the count goes 2, 1, 0 and the third send is recorded; -1 stays as it is.
  if (failures > 0) --failures;
  return true;
}
}  // namespace

bool AppAnalyticsService::LogEvent(std::string name, std::vector<AnalyticsParameter> parameters) {
  if (TakeFailure(failures_)) {
    lastError_ = failText_;
    return false;
  }
  sent_.push_back(Event{std::move(name), std::move(parameters)});
  return true;
}

void AppAnalyticsService::FailNext(int count, std::string error) {
  failures_ = count < -1 ? -1 : count;
  failText_ = std::move(error);
}

bool EngineAnalyticsService::CustomEvent(std::string name, std::map<std::string, std::string> values) {
  if (TakeFailure(failures_)) {
    lastError_ = failText_;
    return false;
  }
  sent_.push_back(Event{std::move(name), std::move(values)});
  return true;
}

void EngineAnalyticsService::FailNext(int count, std::string error) {
  failures_ = count < -1 ? -1 : count;
  failText_ = std::move(error);
}

}  // namespace zorv
