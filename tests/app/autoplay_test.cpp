// The player bot in the real levels: it drives the car with held pedals, a careless bot
// loses the later levels that a perfect one wins, and its tally counts fails and retries.
#include "app/autoplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "flow/current_scene_change_details.h"
#include "flow/progress_keys.h"
#include "game_fixture.h"
#include "gameplay/health_manager.h"
#include "platform/kits/vehicle_controller.h"
#include "platform/kits/vehicle_enter_exit.h"
#include "platform/services/progress_store.h"

namespace zorv::testing {
namespace {

// The summary test puts this same name into a hand-made "scene" event, so a level entered by
// loading and one entered by event look alike to the bot.
constexpr const char* kGamePlay = "GamePlay 3-New";

class AutoplayTest : public GameFixture {
 protected:
  // firstOpen outlives a single test, so it is cleared here each time; otherwise a value left by
  // one test would carry into the next.
  void SetUp() override {
    GameFixture::SetUp();
    currentSceneChangeDetails::firstOpen = false;
  }

  // Mode and level go into the store before Start, because the scene is loaded there and its setup
  // has to find them. The index counts from zero: Play(1, 7) is the level that the trace and the
  // summary call level 8.
  void Play(int mode, int index) {
    engine.store().SetInt(keys::kMode, mode);
    engine.store().SetInt(keys::kSelectedLevel, index);
    Start(kGamePlay);
  }

  // Neither means that the time limit passed without a "level" event, so a stuck bot fails a Won
  // check and a Lost check alike.
  enum class Outcome { Won, Lost, Neither };

  // One attempt at the level loaded now, with the bot at the controls.
  Outcome Attempt(Autoplay& bot, double limitSeconds) {
    Outcome outcome = Outcome::Neither;
    // The listener writes to a local variable by reference, so it must be removed before Attempt
    // returns; a later attempt on the same engine would otherwise write into a dead stack frame.
    const std::size_t listener = engine.events().AddListener([&outcome](const EngineEvent& e) {
      // The first result stands: a second "level" event within the same frame cannot turn a loss
      // into a win.
      if (e.type == "level" && outcome == Outcome::Neither)
        outcome = e.Text("result") == "win" ? Outcome::Won : Outcome::Lost;
    });
    // Time is measured from here because the engine, and its clock, may already have run earlier
    // attempts in the same test.
    const double start = engine.clock().Time();
    while (outcome == Outcome::Neither && engine.clock().Time() - start < limitSeconds) {
      // The bot acts before the frame runs, so what it holds or presses is in place for that
      // frame.
      bot.Tick();
      engine.RunFrame();
    }
    engine.events().RemoveListener(listener);
    return outcome;
  }
};

TEST_F(AutoplayTest, DrivesTheCarByHoldingThePedalsThenGetsOutAndWins) {
  Autoplay bot(engine);
  bot.SetEnabled(true);
  bot.SetSkill(1.0f);
  Play(1, 1);
  std::vector<std::string> pedalClicks;
  engine.events().AddListener([&pedalClicks](const EngineEvent& e) {
    if (e.type == "press" && e.Text("op") == "SetInput") pedalClicks.push_back(e.Text("arg"));
  });
  GameObject* car = engine.FindWithTag("PlayerCar");
  ASSERT_NE(car, nullptr);
  // The car can be destroyed while the loop runs, so it is watched through a handle. The raw doors
  // pointer belongs to the car and is followed only after the handle has tested true.
  const Handle<GameObject> carH = car->GetHandle();
  const Vec3 parked = car->transform().Position();
  auto* doors = car->GetComponent<VehicleEnterExit>();
  bool drove = false;
  float fastest = 0;
  Outcome outcome = Outcome::Neither;
  engine.events().AddListener([&outcome](const EngineEvent& e) {
    if (e.type == "level") outcome = e.Text("result") == "win" ? Outcome::Won : Outcome::Lost;
  });
  // 60 * 70 is 4200 frames, or 70 seconds at 60 frames a second, which bounds the test if no
  // result arrives.
  for (int frame = 0; frame < 60 * 70 && outcome == Outcome::Neither; ++frame) {
    bot.Tick();
    engine.RunFrame();
    if (carH && doors->IsDriving()) {
      drove = true;
      fastest = std::max(fastest, doors->Vehicle()->CurrentSpeed());
    }
  }
  EXPECT_TRUE(drove);
  EXPECT_GT(fastest, 20.0f) << "km/h: the gas pedal was held, not tapped";
  ASSERT_TRUE(carH);
  EXPECT_GT(Distance(carH->transform().Position(), parked), 10.0f);
  EXPECT_FALSE(doors->IsDriving()) << "it got out again";
  // The held pedals click on every frame through the hold; only their two releases are presses.
  EXPECT_EQ(pedalClicks, (std::vector<std::string>{"1,0", "0,1"}));
  EXPECT_EQ(outcome, Outcome::Won);
}

// Both bots play the same level on one engine. The perfect bot goes first to show that the level
// can be won, so the careless bot's loss comes from its skill and not from the level.
TEST_F(AutoplayTest, ACarelessPlayerLosesLaterLevelsThatAPerfectOneWins) {
  struct Case {
    int mode, index;
  };
  for (const Case c : {Case{1, 7}, Case{1, 9}, Case{2, 9}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.index + 1));
    Autoplay perfect(engine);
    perfect.SetEnabled(true);
    perfect.SetSkill(1.0f);
    Play(c.mode, c.index);
    EXPECT_EQ(Attempt(perfect, 90), Outcome::Won);

    Autoplay careless(engine);
    careless.SetEnabled(true);
    careless.SetSkill(0.0f);
    // Playing the level again reloads it from the start. The perfect bot still exists here but is
    // no longer ticked, so it has no hand in this attempt.
    Play(c.mode, c.index);
    EXPECT_EQ(Attempt(careless, 90), Outcome::Lost);
  }
  // The first levels of each mode are there to be won by anyone.
  for (const Case c : {Case{1, 0}, Case{2, 0}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level 1");
    Autoplay careless(engine);
    careless.SetEnabled(true);
    careless.SetSkill(0.0f);
    Play(c.mode, c.index);
    EXPECT_EQ(Attempt(careless, 90), Outcome::Won);
  }
}

// No level is played: the events are emitted by hand, so the tally depends on their order alone.
TEST_F(AutoplayTest, SummaryShowsWinsFailsAndRetriesPerLevel) {
  Autoplay bot(engine);
  // The "scene" event carries just a name, so the mode and index are stored before it is emitted.
  auto start = [this](int mode, int index) {
    engine.store().SetInt(keys::kMode, mode);
    engine.store().SetInt(keys::kSelectedLevel, index);
    engine.events().Emit("scene", {{"name", std::string(kGamePlay)}});
  };
  auto end = [this](int mode, int index, const char* result) {
    engine.events().Emit(
        "level", {{"mode", std::int64_t{mode}}, {"index", std::int64_t{index}}, {"result", std::string(result)}});
  };
  start(1, 6);
  end(1, 6, "fail");
  start(1, 6);  // a retry
  end(1, 6, "fail");
  start(1, 6);  // and another
  end(1, 6, "win");
  start(1, 7);
  end(1, 7, "win");
  start(2, 0);
  end(2, 0, "fail");
  start(1, 7);  // something else first: not a retry of free play's first level
  end(1, 7, "win");

  // Index 6 gives fail, retry, fail, retry, win: 1 won, 2 failed, 2 retried. Index 7 adds two wins
  // and no retry, which makes mode 1 come to 3 won, 2 failed, 2 retried.
  const std::string summary = bot.Summary();
  for (const char* line : {"  mode 1: 3 won, 2 failed, 2 retried\n", "    level 7: 1 won, 2 failed, 2 retried\n",
                           "    level 8: 2 won, 0 failed, 0 retried\n", "  mode 2: 0 won, 1 failed, 0 retried\n",
                           "    level 1: 0 won, 1 failed, 0 retried\n"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(summary.find(line), std::string::npos) << summary;
  }
}

}  // namespace
}  // namespace zorv::testing
