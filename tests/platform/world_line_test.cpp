// Line tests: the first collider on the way, its distance, point, object and tag; triggers
// reported or not; lines blocked by walls; turned boxes; moved objects.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/world/collider.h"
#include "platform/world/physics.h"

namespace zorv {
namespace {

class LineTest : public ::testing::Test {
 protected:
  Engine engine;
  Physics& physics = Physics::Of(engine);

  GameObject& Sphere(const std::string& name, const Vec3& at, float radius = 0.5f,
                     const std::string& tag = "Untagged") {
    GameObject& o = engine.CreateObject(name);
    o.SetTag(tag);
    o.transform().SetPosition(at);
    o.AddComponent<SphereCollider>().radius = radius;
    return o;
  }
  GameObject& Box(const std::string& name, const Vec3& at, const Vec3& size, const std::string& tag = "Untagged") {
    GameObject& o = engine.CreateObject(name);
    o.SetTag(tag);
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>().size = size;
    return o;
  }
  [[nodiscard]] std::string FirstOn(const Vec3& from, const Vec3& to, TriggerQuery triggers = TriggerQuery::UseGlobal,
                                    std::uint32_t mask = kAllLayers) {
    RaycastHit hit;
    return physics.Linecast(from, to, hit, mask, triggers) && hit.gameObject ? hit.gameObject->Name() : "nothing";
  }
};

TEST_F(LineTest, ReportsTheNearestColliderWhateverTheOrderTheyWereMadeIn) {
  Box("far", {0, 0, 10}, {1, 1, 1});
  Sphere("near", {0, 0, 5}, 0.5f, "Enemy");
  Box("middle", {0, 0, 7}, {1, 1, 1});

  RaycastHit hit;
  ASSERT_TRUE(physics.Linecast({0, 0, 0}, {0, 0, 20}, hit));
  EXPECT_EQ(hit.gameObject->Name(), "near");
  EXPECT_TRUE(hit.CompareTag("Enemy"));
  EXPECT_EQ(hit.collider.Get(), hit.gameObject->GetComponent<Collider>());
  EXPECT_FLOAT_EQ(hit.distance, 4.5f);
  EXPECT_FLOAT_EQ(hit.point.z, 4.5f);
  EXPECT_FLOAT_EQ(hit.normal.z, -1.0f);

  ASSERT_TRUE(physics.Linecast({0, 0, 20}, {0, 0, 0}, hit));  // the other way round
  EXPECT_EQ(hit.gameObject->Name(), "far");
  EXPECT_FLOAT_EQ(hit.distance, 9.5f);
  EXPECT_FLOAT_EQ(hit.normal.z, 1.0f);

  EXPECT_FALSE(physics.Linecast({0, 0, 0}, {0, 0, 4}, hit));  // stops short of everything
  EXPECT_FALSE(hit.gameObject);
  EXPECT_TRUE(hit.tag.empty());

  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 2}, 4.0f, hit));
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 2}, 5.0f, hit));
  EXPECT_FLOAT_EQ(hit.distance, 4.5f);
}

TEST_F(LineTest, TriggersAndLayersCanBeLeftOut) {
  GameObject& zone = Sphere("zone", {0, 0, 3});
  zone.GetComponent<Collider>()->isTrigger = true;
  zone.GetComponent<Collider>()->layer = 2;
  Box("wall", {0, 0, 6}, {4, 4, 1});
  physics.SyncTransforms();  // the trigger flag and layer changed after enabling

  struct Case {
    const char* name;
    bool global;
    TriggerQuery query;
    std::uint32_t mask;
    const char* first;
  };
  const Case cases[] = {
      {"triggers hit by default", true, TriggerQuery::UseGlobal, kAllLayers, "zone"},
      {"asked to ignore triggers", true, TriggerQuery::Ignore, kAllLayers, "wall"},
      {"triggers off for every query", false, TriggerQuery::UseGlobal, kAllLayers, "wall"},
      {"asked to hit triggers although off", false, TriggerQuery::Collide, kAllLayers, "zone"},
      {"trigger's layer masked out", true, TriggerQuery::Collide, ~(1u << 2), "wall"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    physics.queriesHitTriggers = c.global;
    EXPECT_EQ(FirstOn({0, 0, 0}, {0, 0, 10}, c.query, c.mask), c.first);
  }
}

TEST_F(LineTest, WallBlocksTheLineOfSightUntilItIsGone) {
  // The line starts inside the shooter's own body, which it does not see.
  Sphere("shooter", {0, 0, 0}, 1.0f, "Enemy");
  Sphere("player", {0, 0, 20}, 0.5f, "Player");
  RaycastHit hit;
  ASSERT_TRUE(physics.Linecast({0, 0, 0}, {0, 0, 20}, hit));
  EXPECT_TRUE(hit.CompareTag("Player"));

  GameObject& wall = Box("wall", {0, 0, 10}, {6, 3, 0.5f});
  ASSERT_TRUE(physics.Linecast({0, 0, 0}, {0, 0, 20}, hit));
  EXPECT_EQ(hit.gameObject->Name(), "wall");
  EXPECT_FALSE(hit.CompareTag("Player"));

  wall.SetActive(false);
  ASSERT_TRUE(physics.Linecast({0, 0, 0}, {0, 0, 20}, hit));
  EXPECT_TRUE(hit.CompareTag("Player"));
}

TEST_F(LineTest, TurnedBoxIsTestedAsTurned) {
  GameObject& box = Box("box", {0, 0, 0}, {2, 2, 2});
  box.transform().SetEulerAngles({0, 45, 0});
  physics.SyncTransforms();
  RaycastHit hit;
  // Along x through the centre: the box's edge is sqrt(2) out, not 1.
  ASSERT_TRUE(physics.Linecast({5, 0, 0}, {0, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 5.0f - std::sqrt(2.0f), 1e-5f);
  // Through the corner of its bounds that the turned box leaves empty.
  EXPECT_FALSE(physics.Linecast({1.0f, 0, 1.35f}, {1.35f, 0, 1.0f}, hit));
}

TEST_F(LineTest, MovedObjectsAreSeenWhereTheyAre) {
  GameObject& target = Sphere("target", {0, 0, 5});
  EXPECT_EQ(FirstOn({0, 0, 0}, {0, 0, 10}), "target");

  target.transform().SetPosition({10, 0, 5});
  engine.RunFrame();  // the next frame's queries see the move
  EXPECT_EQ(FirstOn({0, 0, 0}, {0, 0, 10}), "nothing");

  target.transform().SetPosition({0, 0, 5});
  physics.SyncTransforms();  // within one frame, after a sync
  EXPECT_EQ(FirstOn({0, 0, 0}, {0, 0, 10}), "target");

  // Under a moved parent.
  GameObject& level = engine.CreateObject("level");
  level.transform().SetPosition({0, 0, 30});
  target.SetParent(&level);
  target.transform().SetLocalPosition({0, 0, 2});
  engine.RunFrame();
  EXPECT_EQ(FirstOn({0, 0, 0}, {0, 0, 10}), "nothing");
  EXPECT_EQ(FirstOn({0, 0, 20}, {0, 0, 40}), "target");

  // To another parent with its local pose as it was, then that parent's parent moves.
  GameObject& far = engine.CreateObject("far");
  far.transform().SetPosition({0, 0, 60});
  GameObject& holder = engine.CreateObject("holder", &far);
  target.SetParent(&holder);
  engine.RunFrame();
  EXPECT_EQ(FirstOn({0, 0, 20}, {0, 0, 40}), "nothing");
  EXPECT_EQ(FirstOn({0, 0, 50}, {0, 0, 70}), "target");
  far.transform().SetPosition({0, 0, 90});
  engine.RunFrame();
  EXPECT_EQ(FirstOn({0, 0, 50}, {0, 0, 70}), "nothing");
  EXPECT_EQ(FirstOn({0, 0, 80}, {0, 0, 100}), "target");
}

TEST_F(LineTest, WhatMovesOrChangesBetweenFramesIsSeenAsItIsNow) {
  // A row of balls fills several cells of the query grid, beside a long wall across many of
  // them and a ground slab wide enough to be listed apart.
  for (int i = 0; i < 40; ++i)
    Sphere("ball", {static_cast<float>(i % 20) * 3.0f, 0, static_cast<float>(i / 20) * 30.0f});
  GameObject& wall = Box("wall", {30, 0, 15}, {40, 2, 0.5f});
  GameObject& ground = Box("ground", {0, -5, 0}, {400, 1, 400});
  GameObject& mover = Sphere("mover", {10.5f, 0, 10});
  RaycastHit hit;
  ASSERT_TRUE(physics.Linecast({10.5f, 0, 5}, {10.5f, 0, 14}, hit));
  EXPECT_EQ(hit.gameObject.Get(), &mover);
  // The long wall meets lines over each of its cells, once each, at its face.
  for (const float x : {12.0f, 25.0f, 31.0f, 44.0f}) {
    SCOPED_TRACE(x);
    ASSERT_TRUE(physics.Linecast({x, 0, 12}, {x, 0, 20}, hit));
    EXPECT_EQ(hit.gameObject.Get(), &wall);
    EXPECT_FLOAT_EQ(hit.distance, 2.75f);
  }

  // A small move, a new layer, a trigger flag: the next frame's lines see each.
  mover.transform().SetPosition({10.9f, 0, 10});
  engine.RunFrame();
  ASSERT_TRUE(physics.Linecast({11.3f, 0, 5}, {11.3f, 0, 14}, hit));
  EXPECT_EQ(hit.gameObject.Get(), &mover);
  EXPECT_FALSE(physics.Linecast({10.2f, 0, 5}, {10.2f, 0, 14}, hit));
  mover.GetComponent<Collider>()->layer = 3;
  engine.RunFrame();
  EXPECT_FALSE(physics.Linecast({10.9f, 0, 5}, {10.9f, 0, 14}, hit, ~(1u << 3)));
  EXPECT_TRUE(physics.Linecast({10.9f, 0, 5}, {10.9f, 0, 14}, hit, 1u << 3));
  mover.GetComponent<Collider>()->isTrigger = true;
  engine.RunFrame();
  EXPECT_FALSE(physics.Linecast({10.9f, 0, 5}, {10.9f, 0, 14}, hit, kAllLayers, TriggerQuery::Ignore));
  EXPECT_TRUE(physics.Linecast({10.9f, 0, 5}, {10.9f, 0, 14}, hit, kAllLayers, TriggerQuery::Collide));

  // A twin in the same place: the one enabled first is reported, wherever both move.
  GameObject& twin = Sphere("twin", {10.9f, 0, 10});
  twin.GetComponent<Collider>()->isTrigger = true;
  twin.GetComponent<Collider>()->layer = 3;
  for (const float x : {10.9f, 20.0f, 4.0f}) {
    SCOPED_TRACE(x);
    twin.transform().SetPosition({x, 0, 10});
    mover.transform().SetPosition({x, 0, 10});
    engine.RunFrame();
    ASSERT_TRUE(physics.Linecast({x, 0, 5}, {x, 0, 14}, hit));
    EXPECT_EQ(hit.gameObject.Get(), &mover);
  }

  ground.transform().SetPosition({0, -2, 0});
  engine.RunFrame();
  ASSERT_TRUE(physics.Raycast({7, 10, 7}, {0, -1, 0}, 20.0f, hit));
  EXPECT_EQ(hit.gameObject.Get(), &ground);
  EXPECT_FLOAT_EQ(hit.distance, 11.5f);
}

// Moves things in its per-frame call, after the frame's step, then asks what a line meets.
class MoveThenLook : public Component {
 public:
  std::function<void()> act;
  std::function<std::string()> look;
  std::string seen;

 private:
  void OnUpdate() override {
    if (!act) return;
    act();
    seen = look();
  }
};

TEST(LineStepTest, AfterTheFramesStepItsFirstLineSeesWhatMovedOrWasEnabledSince) {
  Engine stepping{EngineSettings{.frameStep = 1.0 / 60.0, .fixedStep = 1.0 / 60.0}};  // a step every frame
  Physics& p = Physics::Of(stepping);
  auto first = [&p](const Vec3& from, const Vec3& to) {
    RaycastHit hit;
    return p.Linecast(from, to, hit) && hit.gameObject ? hit.gameObject->Name() : std::string("nothing");
  };
  GameObject& level = stepping.CreateObject("level");
  GameObject& target = stepping.CreateObject("target", &level);
  target.AddComponent<SphereCollider>();
  GameObject& wall = stepping.CreateObject("wall");
  wall.transform().SetPosition({0, 0, 50});
  wall.AddComponent<BoxCollider>().size = {4, 4, 1};
  auto& looker = stepping.CreateObject("looker").AddComponent<MoveThenLook>();
  stepping.RunFrames(2);
  struct Case {
    const char* name;
    std::function<void()> act;
    Vec3 from, to;
    const char* expected;
  };
  const std::vector<Case> cases{
      {"the object moved",
       [&] {
         target.transform().SetPosition({0, 0, 5});
       },
       {0, 0, 0},
       {0, 0, 10},
       "target"},
      {"the parent moved",
       [&] {
         level.transform().SetPosition({20, 0, 0});
       },
       {20, 0, 0},
       {20, 0, 10},
       "target"},
      {"moved to another parent", [&] { target.SetParent(&wall); }, {0, 0, 52}, {0, 0, 58}, "target"},
      {"that parent moved",
       [&] {
         wall.transform().SetPosition({0, 0, 80});
       },
       {0, 0, 82},
       {0, 0, 88},
       "target"},
      {"enabled, then grown",
       [&] {
         GameObject& fresh = stepping.CreateObject("fresh");
         fresh.transform().SetPosition({-30, 0, 0});
         fresh.AddComponent<SphereCollider>().radius = 3;
       },
       {-30, 0, 10},
       {-30, 0, 2.5f},
       "fresh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    looker.act = c.act;
    looker.look = [&] { return first(c.from, c.to); };
    stepping.RunFrame();
    EXPECT_EQ(looker.seen, c.expected);
  }
}

TEST_F(LineTest, OverlapSphereListsWhatItTouchesInEnablingOrder) {
  Box("b", {2, 0, 0}, {1, 1, 1});
  Sphere("a", {-2, 0, 0});
  Sphere("far", {9, 0, 0});
  Sphere("zone", {0, 2, 0}).GetComponent<Collider>()->isTrigger = true;
  physics.SyncTransforms();
  auto names = [](const std::vector<Collider*>& cs) {
    std::string out;
    for (const Collider* c : cs) out += c->gameObject().Name() + " ";
    return out;
  };
  EXPECT_EQ(names(physics.OverlapSphere({0, 0, 0}, 2.0f)), "b a zone ");
  EXPECT_EQ(names(physics.OverlapSphere({0, 0, 0}, 2.0f, kAllLayers, TriggerQuery::Ignore)), "b a ");
}

TEST_F(LineTest, EndlessAndBrokenLinesStillAnswer) {
  Box("ground", {0, -0.5f, 0}, {100, 1, 100});
  Sphere("ball", {3, 1, 0});
  Sphere("lost", {0, 0, 0}).transform().SetPosition({NAN, 0, 0});  // a broken transform
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, INFINITY, hit));  // endless, straight down
  EXPECT_EQ(hit.gameObject->Name(), "ground");
  EXPECT_FLOAT_EQ(hit.distance, 10.0f);
  ASSERT_TRUE(physics.Raycast({-10, 1, 0}, {1, 0, 0}, INFINITY, hit));
  EXPECT_EQ(hit.gameObject->Name(), "ball");
  EXPECT_FALSE(physics.Linecast({NAN, 0, 0}, {1, 1, 1}, hit));
  EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, 0, 0}, 5.0f, hit));  // no direction
}

TEST_F(LineTest, NearestHitAgreesWithEveryShapeTestedInTurn) {
  // Many spheres and a ground slab, lines in all directions (also along the axes), and the
  // spheres moved a little and a lot between frames: the nearest hit must be the one a plain
  // look at every shape gives.
  std::uint32_t seed = 99;
  auto rnd = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  struct Ball {
    GameObject* object;
    float r;
  };
  std::vector<Ball> balls;
  for (int i = 0; i < 120; ++i) {
    const float r = rnd(0.3f, 2.0f);
    balls.push_back({&Sphere("ball", {rnd(-40, 60), rnd(0, 3), rnd(-30, 30)}, r), r});
  }
  Box("ground", {0, -5, 0}, {400, 1, 400});
  const float moves[] = {0, 0.5f, 0.5f, 30};
  for (const float move : moves) {
    SCOPED_TRACE(move);
    for (const Ball& b : balls)
      b.object->transform().Translate({rnd(-move, move), rnd(-move, move) * 0.1f, rnd(-move, move)});
    engine.RunFrame();
    for (int i = 0; i < 400; ++i) {
      SCOPED_TRACE(i);
      const Vec3 from{rnd(-50, 70), rnd(-1, 4), rnd(-40, 40)};
      Vec3 to{rnd(-50, 70), rnd(-1, 4), rnd(-40, 40)};
      if (i % 4 == 1) to.z = from.z;                      // along x
      if (i % 4 == 2) to.x = from.x;                      // along z
      if (i % 8 == 3) to = {from.x, from.y + 6, from.z};  // straight up
      if (i % 8 == 7) to = {from.x, from.y - 6, from.z};  // straight down
      const Vec3 d = (to - from).Normalized();
      const float len = Distance(from, to);
      float expected = -1;
      const GameObject* expectedObject = nullptr;
      for (const Ball& b : balls) {
        const Vec3 m = from - b.object->transform().Position();
        const float c = m.SqrMagnitude() - b.r * b.r, bb = Dot(m, d), disc = bb * bb - c;
        if (c < 0 || bb > 0 || disc < 0) continue;
        const float t = -bb - std::sqrt(disc);
        if (t <= len && (expected < 0 || t < expected)) {
          expected = t;
          expectedObject = b.object;
        }
      }
      if (d.y < 0) {  // the ground's top face
        const float t = (from.y + 4.5f) / -d.y;
        if (t <= len && (expected < 0 || t < expected)) {
          expected = t;
          expectedObject = engine.FindObject("ground");
        }
      }
      RaycastHit hit;
      const bool got = physics.Linecast(from, to, hit);
      ASSERT_EQ(got, expected >= 0);
      if (got) {
        EXPECT_EQ(hit.gameObject.Get(), expectedObject);
        EXPECT_NEAR(hit.distance, expected, 1e-2f);  // grazing hits far away differ in the last bits
      }
    }
  }
}

}  // namespace
}  // namespace zorv
