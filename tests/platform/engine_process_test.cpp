// What a new Engine ("a new process") starts from: seeded randomness and reset statics.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/process_statics.h"

namespace zorv {
namespace {

// A run-long static as the game declares one.
int gLaunchCount = 0;
// Runs during static initialisation, before a test builds an engine. Nothing reads the constant,
// hence maybe_unused; it exists for the effect of its initialiser. The first callback puts the
// value back, the second renders it as text, "launches=3" for a count of 3.
[[maybe_unused]] const bool kLaunchCountResets =
    ProcessStatics::Register([] { gLaunchCount = 0; }, [] { return "launches=" + std::to_string(gLaunchCount); });

struct Draws {
  std::vector<int> ints;
  std::vector<float> floats;
  bool operator==(const Draws&) const = default;
};

// Ints and floats are drawn in turn from the engine's one generator, so equal results mean 64
// draws matched in value and order.
Draws DrawFrom(Engine& e) {
  Draws d;
  for (int i = 0; i < 32; ++i) {
    d.ints.push_back(e.random().Range(0, 1000));
    d.floats.push_back(e.random().Range(-5.0f, 5.0f));
  }
  return d;
}

TEST(EngineProcessTest, SameSeedGivesTheSameSequence) {
  std::optional<Engine> engine;
  engine.emplace(EngineSettings{.seed = 42});
  const Draws first = DrawFrom(*engine);
  engine.reset();
  engine.emplace(EngineSettings{.seed = 42});
  EXPECT_EQ(DrawFrom(*engine), first);
  // Reseeding must rewind a generator that has already made 64 draws.
  engine->random().Seed(42);
  EXPECT_EQ(DrawFrom(*engine), first);
  engine.reset();
  engine.emplace(EngineSettings{.seed = 43});
  EXPECT_NE(DrawFrom(*engine), first);
}

TEST(EngineProcessTest, IntRangeNeverReturnsItsMaximum) {
  Engine engine;
  const struct {
    int min, max;
  } ranges[] = {{0, 1}, {0, 2}, {-3, 2}, {10, 13}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(testing::Message() << "[" << r.min << ", " << r.max << ")");
    std::set<int> seen;
    // 2000 draws over at most five values make a missed one practically impossible, so the set
    // must be exactly [min, max): for {-3, 2} that is -3 to 1.
    for (int i = 0; i < 2000; ++i) seen.insert(engine.random().Range(r.min, r.max));
    EXPECT_EQ(*seen.begin(), r.min);
    EXPECT_EQ(*seen.rbegin(), r.max - 1);
    EXPECT_EQ(static_cast<int>(seen.size()), r.max - r.min);
  }
  // An empty range gives its minimum.
  EXPECT_EQ(engine.random().Range(5, 5), 5);
  EXPECT_EQ(engine.random().Range(5, 3), 5);
}

TEST(EngineProcessTest, NewEngineResetsProcessStatics) {
  {
    Engine first;
    gLaunchCount = 3;
  }
  EXPECT_EQ(gLaunchCount, 3);  // nothing resets on the way out
  // Building the second engine is what runs the registered reset.
  Engine second;
  EXPECT_EQ(gLaunchCount, 0);
  EXPECT_EQ(Engine::Current(), &second);
}

}  // namespace
}  // namespace zorv
