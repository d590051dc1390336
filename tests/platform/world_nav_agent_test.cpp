// The navigation agent: straight walks at its speed that end exactly on the destination, so
// patrols that compare coordinates exactly work; stopping distance and holding still.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/world/nav_agent.h"

namespace zorv {
namespace {

// Steps a NavMeshAgent through a real engine and checks where it ends, how fast it goes and when
// it reports that it is done. Arrival is compared with exact float equality wherever agent and
// waypoint share a parent or both stand at the root, since the Patrol component below advances
// only on an exact match. The last test needs no engine and compares RotateTowards with Angle and
// Slerp bit by bit.
class NavAgentTest : public ::testing::Test {
 protected:
  Engine engine;

  // The position is in world space even when a parent is given; tests that want parent-relative
  // placement call SetLocalPosition themselves.
  GameObject& Placed(const char* name, const Vec3& at, GameObject* parent = nullptr) {
    GameObject& o = engine.CreateObject(name, parent);
    o.transform().SetPosition(at);
    return o;
  }
  // Frames until the agent reports nothing left to walk, at most `limit`.
  int WalkUntilThere(const NavMeshAgent& agent, int limit = 2000) {
    // An agent without a path gives 0. A result equal to the limit counts as not arriving, which
    // is why the caller asserts a smaller number.
    int frames = 0;
    while (agent.HasPath() && frames < limit) {
      engine.RunFrame();
      ++frames;
    }
    return frames;
  }
};

TEST_F(NavAgentTest, LandsExactlyOnTheDestinationAndStaysThere) {
  struct Case {
    const char* name;
    std::optional<Vec3> level;  // the agent's parent, when it has one
    Vec3 levelTurn, levelScale;
    bool waypointInLevel;  // the waypoint shares the agent's parent
    Vec3 start, waypoint;  // local to their parents
    bool exact;            // else only as near as floats allow
  };
  const Case cases[] = {
      {"both at the root", {}, {}, Vec3::One(), false, {0, 0, 0}, {3.3f, 0, 7.7f}, true},
      {"both in one moved level",
       Vec3{100.1f, 0, -37.3f},
       {},
       Vec3::One(),
       true,
       {1.7f, 0, 0.3f},
       {-4.9f, 0, 12.345f},
       true},
      {"both in one turned, scaled level",
       Vec3{-12.34f, 0.5f, 56.78f},
       Vec3{0, 33, 0},
       Vec3{1.5f, 1, 0.75f},
       true,
       {0.1f, 0, 0.2f},
       {33.3f, 0, -21.1f},
       true},
      // The parent's coarse position cannot carry the root waypoint's last bits.
      {"agent in a moved level, waypoint at the root",
       Vec3{100.1f, 0, -37.3f},
       {},
       Vec3::One(),
       false,
       {1.7f, 0, 0.3f},
       {-4.9f, 0, 12.345f},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A row without a level leaves this null, which puts the enemy at the root and makes the row's
    // turn and scale unused.
    GameObject* level = c.level ? &Placed("level", *c.level) : nullptr;
    if (level) {
      level->transform().SetEulerAngles(c.levelTurn);
      level->transform().SetLocalScale(c.levelScale);
    }
    GameObject& enemy = engine.CreateObject("enemy", level);
    enemy.transform().SetLocalPosition(c.start);
    GameObject& waypoint = engine.CreateObject("waypoint", c.waypointInLevel ? level : nullptr);
    waypoint.transform().SetLocalPosition(c.waypoint);
    NavMeshAgent& agent = enemy.AddComponent<NavMeshAgent>();
    agent.speed = 7;
    engine.RunFrame();

    // The agent is given a world position even when both objects are in a level. In the second row
    // the local (-4.9, 0, 12.345) becomes about (95.2, 0, -24.955), and the walk must still end on
    // the same floats as the waypoint.
    agent.SetDestination(waypoint.transform().Position());
    ASSERT_LT(WalkUntilThere(agent), 2000);
    const Vec3 at = enemy.transform().Position(), goal = waypoint.transform().Position();
    if (c.exact) {
      EXPECT_EQ(at.x, goal.x);
      EXPECT_EQ(at.y, goal.y);
      EXPECT_EQ(at.z, goal.z);
    } else {
      EXPECT_NEAR(Distance(at, goal), 0.0f, 1e-5f);
    }
    // Exactly zero in the inexact row too: the agent counts itself as arrived although the world
    // positions may differ slightly.
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);

    // Further frames must not nudge an agent that has arrived, so its position is compared exactly
    // with the one recorded above.
    engine.RunFrames(5);
    EXPECT_EQ(enemy.transform().Position(), at);
    EXPECT_EQ(agent.Velocity(), Vec3{});

    // Destroys the topmost object: the level that holds the enemy, or the enemy itself when it has
    // no parent.
    engine.Destroy(level ? *level : enemy);
    engine.Destroy(waypoint);
    engine.RunFrame();
  }
}

TEST_F(NavAgentTest, WalksAtItsSpeedInGameTime) {
  GameObject& enemy = Placed("enemy", {0, 0, 0});
  NavMeshAgent& agent = enemy.AddComponent<NavMeshAgent>();
  agent.speed = 3;
  engine.RunFrame();
  agent.SetDestination({0, 0, 6});
  engine.RunSeconds(1.0);
  EXPECT_NEAR(enemy.transform().Position().z, 3.0f, 0.06f);
  EXPECT_TRUE(agent.HasPath());
  EXPECT_NEAR(agent.Velocity().z, 3.0f, 1e-3f);
  EXPECT_NEAR(enemy.transform().EulerAngles().y, 0.0f, 1e-3f);  // faces where it walks

  // At this scale one second of running moves the agent only 0.0003 units, so the same bounds
  // around 3 still hold.
  engine.clock().SetTimeScale(0.0001);  // a paused game
  engine.RunSeconds(1.0);
  EXPECT_NEAR(enemy.transform().Position().z, 3.0f, 0.06f);
  engine.clock().SetTimeScale(1);
  // About 3 units are left, one second at speed 3; the extra tenth covers frame rounding, and the
  // agent must stop on 6 without overshooting.
  engine.RunSeconds(1.1);
  EXPECT_EQ(enemy.transform().Position().z, 6.0f);
}

TEST_F(NavAgentTest, StoppingDistanceAndHoldStopShort) {
  GameObject& enemy = Placed("enemy", {0, 0, 0});
  NavMeshAgent& agent = enemy.AddComponent<NavMeshAgent>();
  agent.speed = 5;
  agent.stoppingDistance = 2;
  agent.SetDestination({0, 0, 10});
  // Stopping 2 short of 10 means walking 8 units, which takes 1.6 seconds at speed 5.
  engine.RunSeconds(3);
  EXPECT_NEAR(enemy.transform().Position().z, 8.0f, 1e-4f);
  EXPECT_FALSE(agent.HasPath());

  agent.stoppingDistance = 0;
  // With the stopping distance gone there are 2 units left to walk, so only this flag keeps the
  // agent in place.
  agent.isStopped = true;
  engine.RunSeconds(1);
  EXPECT_NEAR(enemy.transform().Position().z, 8.0f, 1e-4f);
  // No new SetDestination follows: the agent must have kept its goal through both the early stop
  // and the hold, and finishes the last 2 units in 0.4 seconds.
  agent.isStopped = false;
  engine.RunSeconds(1);
  EXPECT_EQ(enemy.transform().Position().z, 10.0f);
}

// Walks a list of waypoints, moving on when its z equals the waypoint's exactly.
class Patrol : public Component {
 public:
  std::vector<Handle<GameObject>> points;
  bool pingPong = false;
  std::vector<int> reached;
  // Index of the next waypoint, from 0 up to the number of points, where that last value means the
  // list is finished.
  int k = 0;

 private:
  void OnLateUpdate() override {
    auto* agent = GetComponent<NavMeshAgent>();
    const int n = static_cast<int>(points.size());
    // Only z is compared, and with no tolerance: an agent that settled one bit away would stay on
    // this waypoint for good. The frame that records an arrival sets no destination; the next
    // frame sends the agent on, and the goal is then repeated every frame.
    if (k < n && transform().Position().z == points[static_cast<std::size_t>(k)]->transform().Position().z) {
      reached.push_back(k++);
    } else if (k < n) {
      agent->SetDestination(points[static_cast<std::size_t>(k)]->transform().Position());
    }
    // Starts again from the first waypoint rather than walking the list backwards, so three points
    // give 0, 1, 2, 0. Without the flag the index stays at the end and the patrol is over.
    if (k == n && pingPong) k = 0;
  }
};

TEST_F(NavAgentTest, PatrolComparingCoordinatesExactlyVisitsEveryWaypoint) {
  GameObject& level = Placed("level", {13.37f, 0, -42.42f});
  GameObject& enemy = Placed("enemy", {0, 0, 0}, &level);
  enemy.AddComponent<NavMeshAgent>().speed = 6;
  Patrol& patrol = enemy.AddComponent<Patrol>();
  for (const Vec3& p : {Vec3{1.1f, 0, 5.3f}, Vec3{-3.7f, 0, 9.9f}, Vec3{2.2f, 0, -1.3f}})
    patrol.points.push_back(Placed("wp", p, &level).GetHandle());
  patrol.pingPong = true;
  // The first four stops are about 31.4 units of walking, some 5.2 seconds at speed 6, so ten
  // seconds are ample.
  engine.RunSeconds(10);
  ASSERT_GE(patrol.reached.size(), 4u);
  EXPECT_EQ(std::vector<int>(patrol.reached.begin(), patrol.reached.begin() + 4), (std::vector<int>{0, 1, 2, 0}));
}

// The agent turns by RotateTowards, which shares one acos between the angle and the slerp:
// bit for bit what the two give one after the other, on narrow and wide turns alike.
TEST(RotateTowardsTest, IsTheSlerpByTheAngleBitForBit) {
  struct Case {
    const char* name;
    Quat from;
    Quat to;
    float maxDegrees;
  };
  // The second row crosses zero: from 350 to 100 degrees the short way is 110 degrees forward, not
  // 250 back.
  const Case cases[] = {
      {"a step of a wide turn", Quat::Euler(0, 45, 0), Quat::Euler(0, 180, 0), 2.0f},
      {"a step the other way round", Quat::Euler(0, 350, 0), Quat::Euler(0, 100, 0), 2.0f},
      {"the last step lands", Quat::Euler(0, 10, 0), Quat::Euler(0, 11, 0), 2.0f},
      {"a narrow turn lerps", Quat::Euler(0, 10, 0), Quat::Euler(0, 13, 0), 1.0f},
      {"opposite signs", Quat::Euler(0, 30, 0), Quat{0, -0.9f, 0, -0.43589f}.Normalized(), 5.0f},
      {"tilted", Quat::Euler(20, 70, 5), Quat::Euler(-10, 200, 30), 7.5f},
      {"no step", Quat::Euler(0, 40, 0), Quat::Euler(0, 90, 0), 0.0f},
      {"already there", Quat::Euler(0, 40, 0), Quat::Euler(0, 40, 0), 3.0f},
  };
  // Compares the stored bits because float equality would accept 0 and -0 as the same.
  auto bits = [](const Quat& q) {
    return std::array<std::uint32_t, 4>{std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
                                        std::bit_cast<std::uint32_t>(q.z), std::bit_cast<std::uint32_t>(q.w)};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float angle = Angle(c.from, c.to);
    // A tiny angle returns the target directly, which also avoids dividing by zero when both turns
    // are equal. Otherwise the step is a fraction of the turn: 2 of 135 degrees is about 0.015,
    // while 2 of 1 degree is capped at 1 and lands on the target.
    const Quat want = angle < 1e-4f ? c.to : Slerp(c.from, c.to, std::min(1.0f, c.maxDegrees / angle));
    EXPECT_EQ(bits(RotateTowards(c.from, c.to, c.maxDegrees)), bits(want));
  }
}

}  // namespace
}  // namespace zorv
