// Contacts found by the physics steps: enter, stay and exit on both objects, trigger versus
// collision, 2D kept apart from 3D, and colliders that go away in the middle of an overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/world/collider.h"
#include "platform/world/physics.h"
#include "platform/world/rigidbody.h"

namespace zorv {
namespace {

using Lines = std::vector<std::string>;

// A number in [lo, hi) from a small generator of its own, the same on every machine.
float Uniform(std::uint32_t& seed, float lo, float hi) {
  // Unsigned arithmetic wraps at 2^32 by definition, and the shift leaves 24 bits, which a float
  // holds exactly. The seed is advanced in place, so the order of the calls decides which value
  // goes where.
  seed = seed * 1664525u + 1013904223u;
  return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
}

// Writes "<own object> <event> <other object>" for every contact it hears.
class ContactLog : public Component {
 public:
  explicit ContactLog(Lines& out) : out_(out) {}
  // Called after the line has been written and from within the contact hook, so it can change the
  // world while contacts are being reported. Left empty, the log only records.
  std::function<void(ContactLog&, const std::string& event)> onContact;

 private:
  void Put(const char* event, const Contact& c) {
    // The other object is null once it has been destroyed; its exit is still logged, with "?" for
    // the name.
    out_.push_back(gameObject().Name() + " " + event + " " + (c.other ? c.other->Name() : "?"));
    if (onContact) onContact(*this, event);
  }
  // Each hook writes its own event name, so a contact delivered to the wrong one, such as a 2D
  // contact to a 3D hook, shows up as a different line.
  void OnCollisionEnter(const Contact& c) override { Put("CollisionEnter", c); }
  void OnCollisionStay(const Contact& c) override { Put("CollisionStay", c); }
  void OnCollisionExit(const Contact& c) override { Put("CollisionExit", c); }
  void OnTriggerEnter(const Contact& c) override { Put("TriggerEnter", c); }
  void OnTriggerStay(const Contact& c) override { Put("TriggerStay", c); }
  void OnTriggerExit(const Contact& c) override { Put("TriggerExit", c); }
  void OnCollisionEnter2D(const Contact& c) override { Put("CollisionEnter2D", c); }
  void OnCollisionStay2D(const Contact& c) override { Put("CollisionStay2D", c); }
  void OnCollisionExit2D(const Contact& c) override { Put("CollisionExit2D", c); }
  void OnTriggerEnter2D(const Contact& c) override { Put("TriggerEnter2D", c); }
  void OnTriggerStay2D(const Contact& c) override { Put("TriggerStay2D", c); }
  void OnTriggerExit2D(const Contact& c) override { Put("TriggerExit2D", c); }

  // The fixture hands the same list to its logs, so the order of lines across objects can be
  // compared too.
  Lines& out_;
};

// Builds objects that carry a ContactLog and compares what a single physics step reports. Tests
// place objects with Object, give them shapes with Add, then call Step and check its lines in
// order. Table-driven tests call ClearWorld between cases, because the engine and its objects
// carry over from one case to the next.
class ContactsTest : public ::testing::Test {
 public:  // the case tables build through these
  // One physics step per frame (the very first frame has no time and so no step).
  Engine engine{EngineSettings{.frameStep = 1.0 / 60.0, .fixedStep = 1.0 / 60.0}};
  Lines lines;

  // Uses up the frame that has no physics step, so the first Step of a test can already report
  // contacts.
  void SetUp() override { engine.RunFrame(); }

  GameObject& Object(const std::string& name, const Vec3& at) {
    GameObject& o = engine.CreateObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<ContactLog>(lines);
    return o;
  }
  template <class C>
  C& Add(GameObject& o, bool trigger = false) {
    C& c = o.AddComponent<C>();
    // Contacts are found only in a step, so this flag, and shape fields the caller sets through
    // the returned reference, are in place before the collider is first tested.
    c.isTrigger = trigger;
    return c;
  }
  void ClearWorld() {
    // Destruction takes effect at the end of a frame, so the list of roots does not change while
    // this loop walks it.
    for (const auto& root : engine.ActiveScene()->Roots()) engine.Destroy(*root);
    // Runs the frame that carries out the destruction. Whatever it logs is dropped, since the next
    // Step clears the list first.
    Step();
  }
  // Runs one step and returns what it reported.
  Lines Step() {
    lines.clear();
    engine.RunFrame();
    // Returned as a copy, so lines a caller keeps are not lost when the next Step clears the list.
    return lines;
  }
};

TEST_F(ContactsTest, TriggerReportsEnterOnceStayEachStepAndExitOnLeaving) {
  GameObject& zone = Object("zone", {0, 0, 0});
  Add<BoxCollider>(zone, true).size = {2, 2, 2};
  GameObject& ball = Object("ball", {5, 0, 0});
  Add<SphereCollider>(ball);

  EXPECT_EQ(Step(), Lines{});
  // The zone's half size of 1 puts its face at x = 1. The ball's centre is 0.2 beyond it, less
  // than its radius, so the two overlap.
  ball.transform().SetPosition({1.2f, 0, 0});
  EXPECT_EQ(Step(), (Lines{"zone TriggerEnter ball", "ball TriggerEnter zone"}));
  EXPECT_EQ(Step(), (Lines{"zone TriggerStay ball", "ball TriggerStay zone"}));
  EXPECT_EQ(Step(), (Lines{"zone TriggerStay ball", "ball TriggerStay zone"}));
  ball.transform().SetPosition({1.6f, 0, 0});  // only touching the face: no longer inside
  EXPECT_EQ(Step(), (Lines{"zone TriggerExit ball", "ball TriggerExit zone"}));
  EXPECT_EQ(Step(), Lines{});
}

TEST_F(ContactsTest, ShapeFieldsChangedInPlaceCountAtTheNextStep) {
  GameObject& zone = Object("zone", {0, 0, 0});
  Add<BoxCollider>(zone, true);
  GameObject& ball = Object("ball", {3, 0, 0});
  SphereCollider& shape = Add<SphereCollider>(ball);
  EXPECT_EQ(Step(), Lines{});
  // Centred at x = 3, the ball now reaches x = 0, the middle of the zone.
  shape.radius = 3;  // grows into the zone without moving
  EXPECT_EQ(Step(), (Lines{"zone TriggerEnter ball", "ball TriggerEnter zone"}));
  // The offset adds to the object's position: the centre goes to x = 8 and the ball reaches down
  // only to x = 5.
  shape.center = {5, 0, 0};  // its centre moves off
  EXPECT_EQ(Step(), (Lines{"zone TriggerExit ball", "ball TriggerExit zone"}));
}

TEST_F(ContactsTest, KindOfContactFollowsTheTriggerFlagsAndDimension) {
  struct Case {
    const char* name;
    bool flat;
    bool aTrigger, bTrigger;
    const char* event;
  };
  const Case cases[] = {
      {"two solid bodies", false, false, false, "CollisionEnter"},
      {"trigger meets solid", false, true, false, "TriggerEnter"},
      {"solid meets trigger", false, false, true, "TriggerEnter"},
      {"two triggers", false, true, true, "TriggerEnter"},
      {"two solid 2D shapes", true, false, false, "CollisionEnter2D"},
      {"2D trigger", true, false, true, "TriggerEnter2D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& a = Object("a", {0, 0, 0});
    GameObject& b = Object("b", {0.5f, 0.5f, 0});
    if (c.flat) {
      Add<BoxCollider2D>(a, c.aTrigger);
      Add<CircleCollider2D>(b, c.bTrigger);
    } else {
      Add<BoxCollider>(a, c.aTrigger);
      Add<SphereCollider>(b, c.bTrigger);
    }
    const std::string event = c.event;
    // One trigger in the pair makes it a trigger contact for both objects, the solid one included.
    EXPECT_EQ(Step(), (Lines{"a " + event + " b", "b " + event + " a"}));
    ClearWorld();
  }
}

TEST_F(ContactsTest, PairsThatNeverMeet) {
  struct Case {
    const char* name;
    std::function<void(ContactsTest&)> build;
  };
  const Case cases[] = {
      {"3D sphere and 2D circle in one place",
       [](ContactsTest& t) {
         t.Add<SphereCollider>(t.Object("a", {0, 0, 0}));
         t.Add<CircleCollider2D>(t.Object("b", {0, 0, 0}));
       }},
      {"3D box and 2D box in one place",
       [](ContactsTest& t) {
         t.Add<BoxCollider>(t.Object("a", {0, 0, 0}), true);
         t.Add<BoxCollider2D>(t.Object("b", {0, 0, 0}), true);
       }},
      {"two shapes of one object",
       [](ContactsTest& t) {
         GameObject& a = t.Object("a", {0, 0, 0});
         t.Add<SphereCollider>(a);
         t.Add<BoxCollider>(a, true);
       }},
      {"a rigid body and a collider on its child",
       [](ContactsTest& t) {
         GameObject& car = t.Object("car", {0, 0, 0});
         // Without gravity the car stays in place. The door has no body of its own, so its
         // collider counts as part of the car's body and the two do not meet.
         car.AddComponent<Rigidbody>().useGravity = false;
         t.Add<BoxCollider>(car);
         GameObject& door = car.AddChild("door");
         door.AddComponent<ContactLog>(t.lines);
         t.Add<BoxCollider>(door);
       }},
      {"layers told to ignore each other",
       [](ContactsTest& t) {
         // The rule belongs to the engine's physics and outlasts ClearWorld. No other case sets
         // layer 8 or 9, so the cases after it are not affected.
         Physics::Of(t.engine).IgnoreLayerCollision(8, 9);  // for the rest of this test
         t.Add<SphereCollider>(t.Object("a", {0, 0, 0})).layer = 8;
         t.Add<SphereCollider>(t.Object("b", {0.5f, 0, 0})).layer = 9;
       }},
      {"a sphere resting on a box's top face",
       [](ContactsTest& t) {
         // The box's top at -0.5 + 0.5 and the ball's bottom at 0.5 - 0.5 are both y = 0: touching
         // without depth is not an overlap.
         t.Add<BoxCollider>(t.Object("ground", {0, -0.5f, 0}));
         t.Add<SphereCollider>(t.Object("ball", {0, 0.5f, 0}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.build(*this);
    EXPECT_EQ(Step(), Lines{});
    // The second step catches a pair that is found late or goes straight to a stay.
    EXPECT_EQ(Step(), Lines{});
    ClearWorld();
  }
}

TEST_F(ContactsTest, LeavingTheWorldEndsTheOverlapForThoseStillListening) {
  struct Case {
    const char* name;
    std::function<void(GameObject& zone, Collider& shape)> leave;
    // Disabling the collider leaves its object listening, so both sides hear the exit. A
    // deactivated or destroyed object hears nothing, and only the ball reports.
    Lines heard;  // a destroyed object is no longer named
  };
  const Case cases[] = {
      {"collider disabled",
       [](GameObject&, Collider& s) { s.SetEnabled(false); },
       {"zone TriggerExit ball", "ball TriggerExit zone"}},
      {"object deactivated", [](GameObject& z, Collider&) { z.SetActive(false); }, {"ball TriggerExit zone"}},
      {"object destroyed", [](GameObject& z, Collider&) { z.engine().Destroy(z); }, {"ball TriggerExit ?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& zone = Object("zone", {0, 0, 0});
    Collider& shape = Add<SphereCollider>(zone, true);
    GameObject& ball = Object("ball", {0.5f, 0, 0});
    Add<SphereCollider>(ball);
    // Makes sure the overlap has begun, since without an enter there would be no exit to wait for.
    ASSERT_EQ(Step().size(), 2u);
    c.leave(zone, shape);
    // A destruction asked between frames takes effect at the end of the next one.
    Lines heard = Step();
    // Only the destroyed zone gets here: it still exists during the first step and both sides
    // report a stay, so the exit comes one step later. The other two cases report their exit at
    // once.
    if (heard.size() == 2 && heard[0] == "zone TriggerStay ball") heard = Step();
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(Step(), Lines{});
    ClearWorld();
  }
}

TEST_F(ContactsTest, ReEnabledColliderEntersAgain) {
  GameObject& zone = Object("zone", {0, 0, 0});
  Collider& shape = Add<SphereCollider>(zone, true);
  Add<SphereCollider>(Object("ball", {0.5f, 0, 0}));
  Step();
  shape.SetEnabled(false);
  // Lets the exit be reported while the collider is off, so the overlap has ended before it is
  // switched on again.
  Step();
  shape.SetEnabled(true);
  EXPECT_EQ(Step(), (Lines{"zone TriggerEnter ball", "ball TriggerEnter zone"}));
}

TEST_F(ContactsTest, MarkerThatHidesItselfOnEnterLetsTheVisitorLeave) {
  GameObject& marker = Object("marker", {0, 0, 0});
  Add<BoxCollider>(marker, true).size = {4, 4, 4};
  // The hook runs during the marker's own enter, so the marker goes inactive before the player has
  // been told. The player must still hear its enter in that step and its exit in the next.
  marker.GetComponent<ContactLog>()->onContact = [](ContactLog& log, const std::string& event) {
    if (event == "TriggerEnter") log.gameObject().SetActive(false);
  };
  Add<SphereCollider>(Object("player", {1, 0, 0}));

  EXPECT_EQ(Step(), (Lines{"marker TriggerEnter player", "player TriggerEnter marker"}));
  EXPECT_EQ(Step(), (Lines{"player TriggerExit marker"}));
  EXPECT_EQ(Step(), Lines{});
}

TEST_F(ContactsTest, ContactsMadeInsideAHookStartAtTheNextStep) {
  // A rocket that spawns a blast area where it hits.
  GameObject& rocket = Object("rocket", {0, 0, 0});
  Add<SphereCollider>(rocket);
  Add<SphereCollider>(Object("enemy", {0.8f, 0, 0}));
  rocket.GetComponent<ContactLog>()->onContact = [this](ContactLog& log, const std::string& event) {
    if (event != "CollisionEnter") return;
    // The new object's log has no onContact, so a blast does not spawn further blasts.
    GameObject& blast = Object("blast", log.transform().Position());
    Add<SphereCollider>(blast, true).radius = 3;
    // The rocket stays valid for the rest of the step, which is why the enemy's enter line below
    // can still name it.
    engine.Destroy(log.gameObject());
  };

  EXPECT_EQ(Step(), (Lines{"rocket CollisionEnter enemy", "enemy CollisionEnter rocket"}));
  // The rocket is gone, so the exit names no other object.
  EXPECT_EQ(Step(), (Lines{"enemy CollisionExit ?", "blast TriggerEnter enemy", "enemy TriggerEnter blast"}));
}

TEST_F(ContactsTest, SweepFindsExactlyTheOverlappingPairs) {
  // Many moving spheres against a plain all-pairs count, over several steps.
  std::uint32_t seed = 12345;
  auto rnd = [&seed](float lo, float hi) { return Uniform(seed, lo, hi); };
  std::vector<SphereCollider*> balls;
  for (int i = 0; i < 80; ++i) {
    GameObject& o = engine.CreateObject("ball");
    SphereCollider& s = o.AddComponent<SphereCollider>();
    s.radius = rnd(0.2f, 1.5f);
    balls.push_back(&s);
  }
  Physics& physics = Physics::Of(engine);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    // Braces evaluate their elements from left to right, so x, y and z take the random values in a
    // fixed order. Function arguments in parentheses would not guarantee that.
    for (SphereCollider* s : balls) s->transform().SetPosition({rnd(0, 12), rnd(0, 12), rnd(0, 12)});
    std::size_t expected = 0;
    // Starting j after i visits each pair once: 80 balls make 3160 pairs.
    for (std::size_t i = 0; i < balls.size(); ++i)
      for (std::size_t j = i + 1; j < balls.size(); ++j) {
        const float r = balls[i]->radius + balls[j]->radius;
        // Compares squared distances to avoid a root. The strict comparison leaves out balls that
        // merely touch, as the physics does.
        if ((balls[i]->transform().Position() - balls[j]->transform().Position()).SqrMagnitude() < r * r) ++expected;
      }
    Step();
    // Counts the pairs overlapping now, including those carried over from the previous round, not
    // just the new ones.
    EXPECT_EQ(physics.ContactCount(), expected);
  }
}

TEST_F(ContactsTest, PairsOverAWideMapComeInEnablingOrderLeftmostFirst) {
  // Balls in clumps over a wide map, a ground slab and a long wall over many cells, a box
  // over several: each overlap is found once, pairs in the order their colliders were
  // enabled, and of a pair the one reaching further along -x hears first.
  std::uint32_t seed = 777;
  auto rnd = [&seed](float lo, float hi) { return Uniform(seed, lo, hi); };
  struct Shape {
    GameObject* object;
    float radius;  // 0: an unturned box of `half` half sizes
    Vec3 half;
    bool trigger;
  };
  std::vector<Shape> shapes;
  // Creates the collider and its entry in shapes together, so an index in shapes is also the
  // enabling order that the expected list relies on.
  auto box = [&](const std::string& name, const Vec3& at, const Vec3& size, bool trigger) {
    GameObject& o = Object(name, at);
    Add<BoxCollider>(o, trigger).size = size;
    shapes.push_back({&o, 0, size * 0.5f, trigger});
  };
  // The ground's top is at y = 0, the wall starts at 0.5 and the block at 0.2; the block ends at z
  // = 16, before the wall at 19.75. Moving or resizing a box must keep them apart, because meet
  // assumes it.
  box("ground", {0, -0.5f, 0}, {400, 1, 400}, false);
  box("wall", {0, 1.5f, 20}, {80, 2, 0.5f}, true);  // clear of the ground
  box("block", {-40, 1.2f, 10}, {12, 2, 12}, false);
  for (int i = 0; i < 480; ++i) {  // more than a sweep takes on
    // Both remainders depend only on i % 12, so the balls form 12 clumps of 40, each scattered by
    // up to 6 units in x and z.
    const Vec3 at{static_cast<float>(i % 6) * 20.0f - 60.0f + rnd(-6, 6), rnd(0, 3),
                  static_cast<float>(i % 4) * 10.0f + rnd(-6, 6)};
    GameObject& o = Object("ball" + std::to_string(i), at);
    SphereCollider& s = Add<SphereCollider>(o, i % 5 == 0);
    s.radius = rnd(0.2f, 1.5f);
    shapes.push_back({&o, s.radius, {}, s.isTrigger});
  }
  auto at = [](const Shape& s) { return s.object->transform().Position(); };
  auto meet = [&at](const Shape& a, const Shape& b) {
    if (a.radius == 0 && b.radius == 0) return false;  // the three boxes lie apart
    // At least one of the two is a ball here. With two balls a is the round one and b the other.
    const Shape& round = a.radius > 0 ? a : b;
    const Shape& other = a.radius > 0 ? b : a;
    const Vec3 c = at(round), o = at(other);
    if (other.radius > 0) return (c - o).SqrMagnitude() < (a.radius + b.radius) * (a.radius + b.radius);
    // The point of the box nearest to the ball's centre. For a ball at y = 0.5 above the ground it
    // lies at y = 0, a distance of 0.5, so any larger radius meets. A centre inside the box gives
    // a distance of 0.
    const Vec3 q{std::clamp(c.x, o.x - other.half.x, o.x + other.half.x),
                 std::clamp(c.y, o.y - other.half.y, o.y + other.half.y),
                 std::clamp(c.z, o.z - other.half.z, o.z + other.half.z)};
    return (c - q).SqrMagnitude() < round.radius * round.radius;
  };
  // The lowest x a shape reaches: -200 for the ground, centre minus radius for a ball.
  auto left = [&at](const Shape& s) { return at(s).x - (s.radius > 0 ? s.radius : s.half.x); };
  // Nothing moves between the two steps, so the second must report the same pairs in the same
  // order, as stays.
  for (const char* phase : {"Enter", "Stay"}) {
    SCOPED_TRACE(phase);
    Lines expected;
    for (std::size_t i = 0; i < shapes.size(); ++i)
      for (std::size_t j = i + 1; j < shapes.size(); ++j) {
        if (!meet(shapes[i], shapes[j])) continue;
        // On a tie the shape enabled earlier stays first. Both branches are elements of shapes, so
        // the reference names the element itself and the address comparison below works.
        const Shape& first = left(shapes[j]) < left(shapes[i]) ? shapes[j] : shapes[i];
        const Shape& second = &first == &shapes[i] ? shapes[j] : shapes[i];
        const std::string event = std::string(first.trigger || second.trigger ? "Trigger" : "Collision") + phase;
        expected.push_back(first.object->Name() + " " + event + " " + second.object->Name());
        expected.push_back(second.object->Name() + " " + event + " " + first.object->Name());
      }
    // Guards against a layout with too few overlaps to prove anything: each pair adds two lines,
    // so this asks for more than 200 pairs.
    ASSERT_GT(expected.size(), 400u);
    EXPECT_EQ(Step(), expected);
  }
}

}  // namespace
}  // namespace zorv
