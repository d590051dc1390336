// Physics costs. Goals: one physics step with 50 moving bodies well under 10 us and a line
// test under 100 ns, so that a frame of 50 patrolling, shooting enemies (each a line test
// per frame) fits in 20 us.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/world/collider.h"
#include "platform/world/nav_agent.h"
#include "platform/world/physics.h"

namespace {

using namespace zorv;

// Counts what a gameplay component would react to.
class ContactCounter : public Component {
 public:
  int count = 0;

 private:
  void OnTriggerEnter(const Contact&) override { ++count; }
  void OnTriggerStay(const Contact&) override { ++count; }
  void OnTriggerExit(const Contact&) override { ++count; }
  void OnCollisionEnter(const Contact&) override { ++count; }
  void OnCollisionStay(const Contact&) override { ++count; }
};

// The two lists run in parallel: phase[i] belongs to movers[i]. The engine owns the objects, so an
// Arena must not be used after its engine is gone.
struct Arena {
  std::vector<GameObject*> movers;
  std::vector<float> phase;
};

// 50 spheres walking circles through four trigger zones, four walls and a ground slab.
Arena BuildArena(Engine& engine, int movers = 50) {
  Arena a;
  for (int i = 0; i < movers; ++i) {
    GameObject& o = engine.CreateObject("enemy");
    o.SetTag("Enemy");
    o.AddComponent<SphereCollider>();
    o.AddComponent<ContactCounter>();
    a.movers.push_back(&o);
    // 0.628 is about a tenth of a full turn in radians, so the ten movers of a group stand evenly
    // round their circle. Mover 23 gets 3 * 0.628 = 1.884.
    a.phase.push_back(static_cast<float>(i % 10) * 0.628f);
  }
  for (int i = 0; i < 4; ++i) {
    GameObject& zone = engine.CreateObject("zone");
    // The zones stand at x = 10, 30, 50 and 70, where the circles of neighbouring groups touch.
    // Group 0 (centre 0) and group 1 (centre 20), both of radius 10, meet at x = 10, inside the
    // first zone.
    zone.transform().SetPosition({static_cast<float>(i) * 20.0f + 10.0f, 0.5f, 0});
    auto& box = zone.AddComponent<BoxCollider>();
    box.size = {3, 3, 3};
    box.isTrigger = true;
    zone.AddComponent<ContactCounter>();
    GameObject& wall = engine.CreateObject("wall");
    wall.transform().SetPosition({static_cast<float>(i) * 20.0f, 1, 25});
    // Turns of 0, 30, 60 and 90 degrees put boxes that are not aligned with the axes among the
    // colliders.
    wall.transform().SetEulerAngles({0, 30.0f * static_cast<float>(i), 0});
    wall.AddComponent<BoxCollider>().size = {10, 3, 0.5f};
  }
  GameObject& ground = engine.CreateObject("ground");
  ground.transform().SetPosition({40, -1, 0});
  ground.AddComponent<BoxCollider>().size = {200, 1, 200};
  return a;
}

// Positions are worked out from t alone, so no error builds up from step to step. The integer
// division gives ten movers one centre: at t = 0 mover 23 has centre 40 and angle 1.884, which
// puts it near x = 36.9, z = 9.5.
void Move(Arena& a, float t) {
  for (std::size_t i = 0; i < a.movers.size(); ++i) {
    const float centre = static_cast<float>(i / 10) * 20.0f;
    const float angle = a.phase[i] + t;
    a.movers[i]->transform().SetPosition({centre + 10.0f * std::cos(angle), 0.5f, 10.0f * std::sin(angle)});
  }
}

void BM_PhysicsStep50Bodies(benchmark::State& state) {
  Engine engine;
  Arena arena = BuildArena(engine);
  Physics& physics = Physics::Of(engine);
  float t = 0;
  std::size_t contacts = 0;
  for (auto _ : state) {
    // 0.02 radians on a radius of 10 moves a body about 0.2 units a step, so it stays in a zone 3
    // units wide for several steps. The time of Move is part of the figure.
    t += 0.02f;
    Move(arena, t);
    physics.Simulate();
    contacts += physics.ContactCount();
  }
  state.counters["contacts/step"] =
      benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStep50Bodies);

void BM_Linecast(benchmark::State& state) {
  Engine engine;
  Arena arena = BuildArena(engine);
  Move(arena, 1.0f);
  GameObject& player = engine.CreateObject("player");
  player.SetTag("Player");
  player.transform().SetPosition({35, 0.5f, 5});
  player.AddComponent<SphereCollider>();
  Physics& physics = Physics::Of(engine);
  // No frame or step has run since the objects were placed, so their positions are passed to the
  // physics here, before the first line test.
  physics.SyncTransforms();
  std::vector<Vec3> from;
  for (GameObject* o : arena.movers) from.push_back(o->transform().Position() + Vec3{0, 0.2f, 0});
  std::vector<RaycastHit> hits(from.size());  // each shooter keeps its own record
  std::size_t i = 0, seen = 0;
  for (auto _ : state) {
    // The tag is looked at only after a hit, so a record that was not filled is not read. The
    // result adds 0 or 1.
    seen += physics.Linecast(from[i], {35, 0.5f, 5}, hits[i]) && hits[i].CompareTag("Player");
    if (++i == from.size()) i = 0;
  }
  state.counters["colliders"] = static_cast<double>(physics.ColliderCount());
  state.counters["sees player"] = benchmark::Counter(static_cast<double>(seen), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Linecast);

void BM_SyncTransforms(benchmark::State& state) {
  Engine engine;
  Arena arena = BuildArena(engine);
  Physics& physics = Physics::Of(engine);
  // Nothing moves between the calls, so this is the price of a sync that finds the scene as it
  // was.
  for (auto _ : state) physics.SyncTransforms();
}
BENCHMARK(BM_SyncTransforms);

// Walks waypoints and looks at the player every frame, as a shooting enemy does.
class Patroller : public Component {
 public:
  Vec3 a, b;
  Handle<GameObject> player;
  RaycastHit hit;
  int seen = 0;

 private:
  Handle<NavMeshAgent> agent;  // taken at start, as gameplay does

  // The agent is used without a null test, so a NavMeshAgent has to be on the object before this
  // component starts.
  void OnStart() override { agent = GetComponent<NavMeshAgent>()->HandleAs<NavMeshAgent>(); }
  void OnLateUpdate() override {
    const Vec3 p = transform().Position();
    if (!agent) return;
    // Exact comparison: a new destination is given only when the agent stands precisely on the z
    // of a waypoint. In between the last one holds. The waypoints must differ in z, here by 8.
    if (p.z == a.z) agent->SetDestination(b);
    if (p.z == b.z) agent->SetDestination(a);
    if (GameObject* target = player.Get())
      if (Physics::Of(engine()).Linecast(p + Vec3{0, 0.2f, 0}, target->transform().Position(), hit) &&
          hit.CompareTag("Player"))
        ++seen;
  }
};

// A whole engine frame: 50 agents walking, each with a line test, plus the physics step.
void BM_Frame50EnemiesPatrolAndShoot(benchmark::State& state) {
  Engine engine;
  Arena arena = BuildArena(engine);
  GameObject& player = engine.CreateObject("player");
  player.SetTag("Player");
  player.transform().SetPosition({35, 0.5f, 5});
  player.AddComponent<SphereCollider>();
  // Has to come before the loop below, which takes each mover's present position as its first
  // waypoint.
  Move(arena, 0);
  for (GameObject* o : arena.movers) {
    o->AddComponent<NavMeshAgent>().speed = 3;
    auto& p = o->AddComponent<Patroller>();
    p.a = o->transform().Position();
    p.b = p.a + Vec3{0, 0, 8};
    p.player = player.GetHandle();
    o->GetComponent<NavMeshAgent>()->SetDestination(p.b);
  }
  // Start hooks run in these frames, outside the timing.
  engine.RunFrames(3);
  for (auto _ : state) engine.RunFrame();
}
BENCHMARK(BM_Frame50EnemiesPatrolAndShoot);

}  // namespace
