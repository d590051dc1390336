#pragma once
// A fresh engine with no game content, its log kept line by line and its simulated clock
// driven by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "log_capture.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"

namespace zorv::testing_support {

// An engine and what its log wrote since it was made; for rigs that are not fixtures too.
struct CapturedEngine {
  [[nodiscard]] bool Logged(std::string_view text) const { return capture.Logged(text); }

  Engine engine;
  LogCapture capture{engine.log()};
  std::vector<std::string>& logLines = capture.lines;
};

class EngineFixture : public ::testing::Test, public CapturedEngine {
 protected:
  void RunSeconds(double s) { engine.RunSeconds(s); }

  // Backs the store with a real file in a folder of this test's own.
  std::filesystem::path OpenTempStore() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::path(::testing::TempDir()) / "zorv-tests" / info->test_suite_name() / info->name();
    std::filesystem::remove_all(dir);
    auto file = dir / "progress.sqlite";
    EXPECT_TRUE(engine.store().Open(file));
    return file;
  }
};

}  // namespace zorv::testing_support
