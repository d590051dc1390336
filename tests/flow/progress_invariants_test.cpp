// The flow's promises as checks: progress never goes back, the store agrees with its events and
// its reload, and a screen always has a way on.
#include "flow/progress_invariants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv {
namespace {

// Builds the event a store write would emit. The key is wrapped in std::string, so the field
// surely holds text and does not depend on how a bare char pointer converts.
EngineEvent Store(const char* key, std::int64_t value) {
  return EngineEvent{"store", {{"key", std::string(key)}, {"value", value}}};
}

// Events that share one timestamp and are followed by one Advance. Which frame an event sits in
// decides whether a purchase can cover a fall in coins.
struct Frame {
  std::vector<EngineEvent> events;
};

TEST(ProgressInvariant, CoinsFallOnlyByAPurchaseAndUnlocksStay) {
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    bool broken;
  } cases[] = {
      {"coins earned", {{{Store("Coins", 1000)}}, {{Store("Coins", 1500)}}}, false},
      {"a character bought in the frame",
       {{{Store("Coins", 5000)}}, {{Store("Character3", 1), Store("Coins", 2000)}}},
       false},
      {"bought, coins written first",
       {{{Store("Coins", 5000)}}, {{Store("Coins", 2000), Store("Character3", 1)}}},
       false},
      {"coins fall with nothing bought", {{{Store("Coins", 5000)}}, {{Store("Coins", 1000)}}}, true},
      {"a purchase in an earlier frame does not cover a fall",
       {{{Store("Coins", 5000), Store("Character2", 1)}}, {{Store("Coins", 10)}}},
       true},
      {"a cleared level goes back", {{{Store("clearLevelsMode01", 5)}}, {{Store("clearLevelsMode01", 3)}}}, true},
      {"a character locked again", {{{Store("Character4", 1)}}, {{Store("Character4", 0)}}}, true},
      {"other keys may fall", {{{Store("selectedLevel", 5)}}, {{Store("selectedLevel", 1)}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgressInvariant check;
    double t = 0;
    // Each event of a frame is observed at the same time, and Advance then closes the frame. That
    // lets Coins drop from 5000 to 2000 before Character3 is written in the same frame and still
    // count as a purchase, while a Character2 bought one frame earlier covers nothing.
    for (const Frame& f : c.frames) {
      for (const EngineEvent& e : f.events) check.Observe(e, t);
      check.Advance(t);
      t += 1.0 / 60;
    }
    EXPECT_EQ(check.Violation().has_value(), c.broken);
    if (c.broken) {
      EXPECT_EQ(check.Violation()->name, kProgressNeverBack);
    }
  }
}

// The constructor's entries serve as the baseline, so the first write can already be a step back.
// The violation is there straight after Observe with no Advance: a fall in cleared levels has no
// later event that could excuse it.
TEST(ProgressInvariant, StartsFromTheSavedGame) {
  ProgressInvariant check({{"Coins", StoreValue::Int(9000)}, {"clearLevelsMode01", StoreValue::Int(6)}});
  check.Observe(Store("clearLevelsMode01", 2), 0);
  ASSERT_TRUE(check.Violation());
  EXPECT_NE(check.Violation()->detail.find("from 6 to 2"), std::string::npos);
}

// The timeline may be a subset of the store: Name is missing from it and the check still passes. A
// differing value or a key the store lacks fails. The reload check wants each entry back with its
// type as well, so Int(7) returning as Float(7) is a failure.
TEST(StoreChecks, TimelineAndReloadAgreeWithTheStore) {
  const StoreEntries store = {{"Coins", StoreValue::Int(7)}, {"Name", StoreValue::String("a")}};
  EXPECT_FALSE(CheckStoreAgrees({{"Coins", StoreValue::Int(7)}}, store, 1));
  EXPECT_EQ(CheckStoreAgrees({{"Coins", StoreValue::Int(8)}}, store, 1)->name, kTimelineStoreAgree);
  EXPECT_EQ(CheckStoreAgrees({{"Gone", StoreValue::Int(1)}}, store, 1)->name, kTimelineStoreAgree);
  EXPECT_FALSE(CheckReloadKeeps(store, store, 1));
  EXPECT_EQ(CheckReloadKeeps(store, {{"Coins", StoreValue::Int(7)}}, 1)->name, kProgressSurvivesReload);
  EXPECT_EQ(CheckReloadKeeps(store, {{"Coins", StoreValue::Float(7)}, {"Name", StoreValue::String("a")}}, 1)->name,
            kProgressSurvivesReload);
}

// The cases bracket the time limits: 6 s is too long when frozen, a running menu passes at 25 s
// and fails at 31 s, and Loading passes at 35 s and fails at 41 s. A button, an ad or an absent
// player lifts the frozen limit.
TEST(WayOnInvariant, EveryScreenHasAWayOn) {
  struct Case {
    const char* what;
    ScreenSample sample;
    double seconds;
    bool broken;
  } cases[] = {
      {"a frozen game with nothing to press", {0, false, false, 0, "MainMenu"}, 6, true},
      {"a frozen game with a dialog's button", {0, false, false, 2, "GamePlay 3-New"}, 60, false},
      {"a frozen game under an ad", {0, true, false, 0, "GamePlay 3-New"}, 60, false},
      {"nothing to press in a running menu", {1, false, false, 0, "MainMenu"}, 31, true},
      {"nothing to press a little while", {1, false, false, 0, "MainMenu"}, 25, false},
      {"a loading scene within its time", {1, false, false, 0, "Loading"}, 35, false},
      {"a loading scene too long", {1, false, false, 0, "Loading"}, 41, true},
      {"the player away from the app", {0, false, true, 0, "Loading"}, 120, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WayOnInvariant check;
    // 0.25 is exact in binary, so the last sample falls exactly on c.seconds; 6 s gives 25
    // samples.
    for (double t = 0; t <= c.seconds; t += 0.25) check.Sample(c.sample, t);
    EXPECT_EQ(check.Violation().has_value(), c.broken);
  }
}

}  // namespace
}  // namespace zorv
