#pragma once
// A fresh engine with the device and both analytics back-ends as recording doubles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "platform/engine/engine.h"
#include "platform/services/analytics_backends.h"
#include "platform/services/device_info.h"

namespace zorv::testing {

class AnalyticsFixture : public ::testing::Test {
 protected:
  explicit AnalyticsFixture(EngineSettings settings = {}) : engine(settings) {
    DeviceProfile profile;
    profile.appVersion = "2.3";
    engine.services().Emplace<DeviceInfo>().SetDevice(profile);
    app = &engine.services().Emplace<AppAnalyticsService>();
    engineAnalytics = &engine.services().Emplace<EngineAnalyticsService>();
  }

  // Counts the lines that contain the text, not its occurrences: a line holding it twice counts
  // once.
  [[nodiscard]] int LogCount(std::string_view text) const {
    int n = 0;
    for (const auto& l : logLines) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  [[nodiscard]] std::vector<std::string> AppNames() const {
    std::vector<std::string> out;
    for (const auto& e : app->Sent()) out.push_back(e.name);
    return out;
  }
  [[nodiscard]] std::vector<std::string> EngineNames() const {
    std::vector<std::string> out;
    for (const auto& e : engineAnalytics->Sent()) out.push_back(e.name);
    return out;
  }

  Engine engine;
  testing_support::LogCapture capture{engine.log()};
  std::vector<std::string>& logLines = capture.lines;
  AppAnalyticsService* app = nullptr;
  EngineAnalyticsService* engineAnalytics = nullptr;
};

}  // namespace zorv::testing
