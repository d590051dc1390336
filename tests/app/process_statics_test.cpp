// A new Engine is a new process: after a real run of the game, the next Engine in the same
// process must find every registered static at its initial value. CTest runs each case in a
// process of its own, so only a case that runs two Engines itself can see a missed reset.
#include "platform/engine/process_statics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_session.h"

namespace zorv {
namespace {

TEST(ProcessStaticsTest, ASecondEngineFindsEveryRegisteredStaticAtItsInitialValue) {
  {
    SessionSettings settings;
    settings.fresh = true;
    settings.timeLimit = 120;  // splash, menu, a level and back: most statics get touched
    GameSession session(std::move(settings));
    ASSERT_FALSE(session.Start());
    session.autoplay().SetEnabled(true);
    session.RunToLimit();
    ASSERT_FALSE(session.End());
    EXPECT_FALSE(ProcessStatics::Departures().empty()) << "the run should have moved some statics";
  }
  SessionSettings settings;
  settings.fresh = true;
  GameSession second(std::move(settings));
  EXPECT_EQ(ProcessStatics::Departures(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zorv
