// Tweens and legacy clip animation, driven frame by frame on a bare engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expect_near.h"
#include "platform/engine/engine.h"
#include "platform/world/animation.h"
#include "platform/world/tween.h"

namespace zorv {
namespace {

// Measures tweens and clip playback in whole frames: after the fixture's first frame at time zero
// each frame adds 1/60 s, so 30 frames stand for half a second. A test creates objects on the
// fixture's engine, starts a tween or a clip, runs a number of frames and compares the transform
// or clip time with the value due by then. Positions a finished move was told to reach are
// compared exactly, values in mid-flight with a tolerance. Table-driven tests reuse one engine and
// destroy their object after each case.
constexpr float kEps = 1e-4f;

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.RunFrame(); }  // frame 1 at time zero; each later frame is 1/60 s

  // Recognises a driver by its object name alone, so a test object named the same would be counted
  // too.
  [[nodiscard]] int DriverCount() const {
    int n = 0;
    engine.ForEachObject([&n](GameObject& o) { n += o.Name() == "[Tweens]" ? 1 : 0; });
    return n;
  }

  Engine engine;
};

using testing_support::ExpectNear;

TEST_F(TweenTest, EasingsFollowTheirCurveAndLandExactly) {
  struct Case {
    Ease ease;
    float atHalf;
  };
  // Half way, OutQuad gives 1 - 0.5^2 = 0.75 and OutExpo gives 1 - 2^-5 = 0.96875.
  const Case cases[] = {{Ease::Linear, 0.5f}, {Ease::OutQuad, 0.75f}, {Ease::OutExpo, 0.96875f}};
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
  const Vec3 from{1.7f, -3.1f, 0.3f};
  const Vec3 to{0.1f, 7.3f, -2.9f};  // values a float lerp would miss
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_EQ(EaseValue(c.ease, 0.0f), 0.0f);
    // Compared exactly because the plain OutExpo formula gives 1 - 2^-10, about 0.999, at the end,
    // which would leave an object short of its target.
    EXPECT_EQ(EaseValue(c.ease, 1.0f), 1.0f);
    EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.atHalf, 1e-6f);

    GameObject& obj = engine.CreateObject("mover");
    obj.transform().SetLocalPosition(from);
    TweenOptions options;
    options.ease = c.ease;
    Tween tween = Tween::MoveLocal(obj, to, 1.0, options);
    engine.RunFrame();  // no step in the frame it started
    // The starting frame counts towards the elapsed time: 1 + 29 frames make 30/60 s, half of the
    // one-second move.
    engine.RunFrames(29);
    ExpectNear(obj.transform().LocalPosition(), from + (to - from) * c.atHalf);
    EXPECT_TRUE(tween.IsRunning());
    // Brings the total to 61 frames, one more than the move needs, so rounding in the summed time
    // cannot leave it unfinished.
    engine.RunFrames(31);
    EXPECT_EQ(obj.transform().LocalPosition(), to);
    EXPECT_FALSE(tween.IsRunning());
    engine.Destroy(obj);
  }
}

TEST_F(TweenTest, WorldMovesAreInWorldSpaceAndLocalMovesInTheParents) {
  GameObject& parent = engine.CreateObject("parent");
  parent.transform().SetPosition({100, 0, 0});
  GameObject& world = engine.CreateObject("world", &parent);
  GameObject& local = engine.CreateObject("local", &parent);
  Tween::Move(world, {10, 20, 0}, 0.5);
  Tween::MoveLocal(local, {10, 20, 0}, 0.5);
  engine.RunFrames(40);
  // Under a parent at x = 100 this is a local x of -90. A target wrongly taken as local would put
  // the object at x = 110.
  EXPECT_EQ(world.transform().Position(), (Vec3{10, 20, 0}));
  EXPECT_EQ(local.transform().LocalPosition(), (Vec3{10, 20, 0}));
  ExpectNear(local.transform().Position(), {110, 20, 0});
}

TEST_F(TweenTest, IgnoringTheTimeScaleRunsOnWhilePaused) {
  GameObject& realTime = engine.CreateObject("real");
  GameObject& gameTime = engine.CreateObject("game");
  TweenOptions unscaled;
  unscaled.ignoreTimeScale = true;
  Tween a = Tween::MoveLocal(realTime, {10, 0, 0}, 1.0, unscaled);
  Tween b = Tween::MoveLocal(gameTime, {10, 0, 0}, 1.0);
  // Slows scaled time without stopping it: 61 frames amount to about 0.0001 s, in which an OutQuad
  // move covers roughly 0.002 of its 10 units. It is set after both tweens have started, so the
  // scale has to act on tweens already running.
  engine.clock().SetTimeScale(0.0001);
  engine.RunFrames(61);
  EXPECT_EQ(realTime.transform().LocalPosition(), (Vec3{10, 0, 0}));
  EXPECT_FALSE(a.IsRunning());
  EXPECT_LT(gameTime.transform().LocalPosition().x, 0.01f);
  EXPECT_TRUE(b.IsRunning());
}

TEST_F(TweenTest, TurnsOfAFullCircleTurnAllTheWay) {
  GameObject& obj = engine.CreateObject("spinner");
  TweenOptions linear;
  linear.ease = Ease::Linear;
  // Start and end are the same orientation, so interpolating between the two rotations would not
  // turn the object at all, and the last check alone would not notice. The checks at 90 and 180
  // degrees show that the angle itself is advanced.
  Tween::RotateBy(obj, {0, 0, 360}, 2.0, linear);
  engine.RunFrames(30);  // a quarter of the way
  EXPECT_NEAR(Angle(obj.transform().LocalRotation(), Quat::Euler(0, 0, 90)), 0.0f, 0.05f);
  engine.RunFrames(30);
  EXPECT_NEAR(Angle(obj.transform().LocalRotation(), Quat::Euler(0, 0, 180)), 0.0f, 0.05f);
  engine.RunFrames(60);
  EXPECT_NEAR(Angle(obj.transform().LocalRotation(), Quat::Identity()), 0.0f, 0.05f);
}

TEST_F(TweenTest, CompletionRunsOnceAndNeverForCancelledOrOrphanedTweens) {
  std::vector<std::string> completed;
  auto note = [&completed](std::string who) {
    TweenOptions o;
    // The name is captured by value because the parameter is gone when the tween completes; the
    // list outlives the frames run below, so a reference will do.
    o.onComplete = [&completed, who] { completed.push_back(who); };
    return o;
  };
  GameObject& finisher = engine.CreateObject("finisher");
  GameObject& cancelled = engine.CreateObject("cancelled");
  GameObject& orphan = engine.CreateObject("orphan");
  Tween::MoveLocal(finisher, {5, 0, 0}, 1.0, note("finisher"));
  Tween stopped = Tween::MoveLocal(cancelled, {5, 0, 0}, 1.0, note("cancelled"));
  Tween lost = Tween::MoveLocal(orphan, {5, 0, 0}, 1.0, note("orphan"));
  engine.RunFrames(31);
  stopped.Cancel();
  // Read before another frame runs, so any movement after the cancel shows up in the comparison
  // below.
  const Vec3 stoppedAt = cancelled.transform().LocalPosition();
  // The tween's handle outlives its target here. The tween has to end without calling onComplete
  // once the object is gone.
  engine.Destroy(orphan);
  engine.RunFrames(120);

  EXPECT_EQ(completed, std::vector<std::string>{"finisher"});
  EXPECT_EQ(cancelled.transform().LocalPosition(), stoppedAt) << "a cancelled tween stays where it was";
  EXPECT_FALSE(stopped.IsRunning());
  EXPECT_FALSE(lost.IsRunning());
  // Asks the engine rather than the handles, so an ended tween still counted as running would
  // show.
  EXPECT_EQ(Tween::RunningCount(engine), 0u);
}

TEST_F(TweenTest, OneDriverPerEngineCarriesTweensAcrossSceneLoads) {
  engine.AddScene("A", [](Engine& e) { e.CreateObject("inA"); });
  engine.AddScene("B", [](Engine& e) { e.CreateObject("inB"); });
  engine.LoadScene("A");
  engine.RunFrame();
  GameObject& keeper = engine.CreateObject("keeper");
  engine.DontDestroyOnLoad(keeper);
  GameObject* sceneObject = engine.FindObject("inA");
  ASSERT_NE(sceneObject, nullptr);
  int done = 0;
  // Both tweens share these options and therefore one counter: a result of 2 would mean the
  // unloaded object's tween had completed as well.
  TweenOptions o;
  o.onComplete = [&done] { ++done; };
  Tween::MoveLocal(keeper, {0, 8, 0}, 1.0, o);
  Tween gone = Tween::MoveLocal(*sceneObject, {0, 8, 0}, 1.0, o);
  engine.LoadScene("B");
  engine.RunFrames(70);

  EXPECT_EQ(keeper.transform().LocalPosition(), (Vec3{0, 8, 0}));
  EXPECT_EQ(done, 1) << "the tween of the unloaded object is dropped";
  EXPECT_FALSE(gone.IsRunning());
  EXPECT_EQ(DriverCount(), 1);
}

class AnimationTest : public TweenTest {};

TEST_F(AnimationTest, TimeAdvancesBySpeedAndStopsAtEitherEnd) {
  struct Case {
    const char* name;
    float speed;
    float startTime;
    int frames;
    float wantTime;
    bool wantPlaying;
  };
  // Expected times are start + speed * frames / 60 on a clip of 2 s: 45 frames at double speed
  // give 1.5. 130 frames are about 2.17 s, past either end, where the clip stops and its time
  // returns to 0 whichever way it was playing.
  const Case cases[] = {
      {"forward", 1.0f, 0.0f, 60, 1.0f, true},
      {"half speed", 0.5f, 0.0f, 120, 1.0f, true},
      {"double speed", 2.0f, 0.0f, 45, 1.5f, true},
      {"forward past the end rewinds", 1.0f, 0.0f, 130, 0.0f, false},
      {"backwards from the end", -1.0f, 2.0f, 30, 1.5f, true},
      {"backwards past the start", -1.0f, 2.0f, 130, 0.0f, false},
      {"backwards from zero ends at once", -1.0f, 0.0f, 1, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& obj = engine.CreateObject("model");
    auto& anim = obj.AddComponent<Animation>();
    AnimationState& clip = anim.AddClip("clip", 2.0f);
    clip.speed = c.speed;
    // Set before Play, which has to keep it: the backwards case starts at 2 and reads 1.5 after 30
    // frames.
    clip.time = c.startTime;
    engine.RunFrame();  // started before its first frame
    ASSERT_TRUE(anim.Play("clip"));
    engine.RunFrames(static_cast<std::uint64_t>(c.frames));
    EXPECT_NEAR(anim.Find("clip")->time, c.wantTime, kEps);
    EXPECT_EQ(anim.IsPlaying("clip"), c.wantPlaying);
    engine.Destroy(obj);
    engine.RunFrame();
  }
}

TEST_F(AnimationTest, PlayingStopsTheOtherClipAndReplaysAFinishedOne) {
  GameObject& obj = engine.CreateObject("model");
  auto& anim = obj.AddComponent<Animation>();
  anim.AddClip("walk", 1.0f);
  anim.AddClip("jump", 0.5f);
  engine.RunFrame();
  EXPECT_FALSE(anim.Play("fly"));
  EXPECT_FALSE(anim.IsPlaying());

  anim.Play("walk");
  engine.RunFrames(30);
  anim.Play("jump");
  EXPECT_FALSE(anim.IsPlaying("walk"));
  // No frame has run since Play was called, so the switch itself rewinds the old clip, which was
  // 0.5 s in.
  EXPECT_EQ(anim.Find("walk")->time, 0.0f);
  engine.RunFrames(40);
  EXPECT_FALSE(anim.IsPlaying());

  anim.Play("jump");  // ran out and rewound: starts over
  engine.RunFrames(15);
  EXPECT_TRUE(anim.IsPlaying("jump"));
  EXPECT_NEAR(anim.Find("jump")->time, 0.25f, kEps);
  anim.Stop();
  EXPECT_FALSE(anim.IsPlaying());
  EXPECT_EQ(anim.Find("jump")->time, 0.0f);
}

// A position found once keeps naming its clip: later clips go after it and re-adding one by
// name keeps its place, so callers may hold positions instead of comparing names each frame.
TEST_F(AnimationTest, ClipPositionsKeepNamingTheirClips) {
  GameObject& obj = engine.CreateObject("model");
  auto& anim = obj.AddComponent<Animation>();
  anim.AddClip("walk", 1.0f);
  anim.AddClip("shooting", 0.5f);
  const int walk = anim.IndexOf("walk");
  const int shooting = anim.IndexOf("shooting");
  EXPECT_EQ(anim.IndexOf("fly"), -1);
  for (int i = 0; i < 20; ++i) anim.AddClip("extra" + std::to_string(i), 1.0f);  // regrows the list
  // Adds no new entry: the list stays at 2 + 20 = 22 clips, at positions 0 to 21, which makes 22
  // the first invalid one below.
  anim.AddClip("walk", 2.0f);
  EXPECT_EQ(anim.IndexOf("walk"), walk);
  EXPECT_EQ(anim.IndexOf("shooting"), shooting);
  engine.RunFrame();

  ASSERT_TRUE(anim.PlayAt(walk));
  EXPECT_TRUE(anim.IsPlayingAt(walk));
  EXPECT_TRUE(anim.IsPlaying("walk"));
  engine.RunFrames(30);
  ASSERT_TRUE(anim.PlayAt(shooting));  // stops and rewinds the other, as Play does
  EXPECT_FALSE(anim.IsPlayingAt(walk));
  EXPECT_EQ(anim.Find("walk")->time, 0.0f);
  EXPECT_TRUE(anim.IsPlaying("shooting"));
  for (const int bad : {-1, 22, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(anim.IsPlayingAt(bad));
    EXPECT_FALSE(anim.PlayAt(bad));
  }
  // A refused PlayAt leaves the current clip alone. No frame has run since it started, so it
  // cannot have ended by itself.
  EXPECT_TRUE(anim.IsPlaying("shooting"));
}

}  // namespace
}  // namespace zorv
