// A gameplay frame under load: 50 enemies, half patrolling their waypoints, half in range
// and shooting the player along a line test every frame. Goal: under 12 us per frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "gameplay/enemy_shooting_ai.h"
#include "gameplay/health_manager.h"
#include "platform/engine/engine.h"
#include "platform/world/animation.h"
#include "platform/world/collider.h"
#include "platform/world/effects.h"
#include "platform/world/nav_agent.h"

namespace {

using namespace zorv;

GameObject& AddEnemy(Engine& e, GameObject& player, Vec3 at, bool patrols) {
  GameObject& enemy = e.CreateObject("Enemy");
  enemy.SetTag("Enemy");
  enemy.transform().SetPosition(at);
  enemy.AddComponent<SphereCollider>();
  auto& agent = enemy.AddComponent<NavMeshAgent>();
  agent.speed = 3.0f;
  auto& anim = enemy.AddComponent<Animation>();
  anim.AddClip("walk", 1.0f);
  anim.AddClip("shooting", 0.5f);
  enemy.AddComponent<HealthManager>().totalHealth = 1e9f;
  GameObject& origin = e.CreateObject("rayCast_Origin", &enemy);
  origin.transform().SetLocalPosition({0, 0, 0.8f});  // just outside its own collider
  GameObject& flash = e.CreateObject("muzzleFlash", &enemy);
  flash.AddComponent<MeshRenderer>();
  GameObject& tracer = e.CreateObject("bulletTracer", &enemy);
  tracer.AddComponent<ParticleSystem>();
  auto& ai = enemy.AddComponent<EnemyShooting_AI>();
  ai.player = player.GetHandle();
  ai.rayCast_Origin = origin.GetHandle();
  ai.muzzleFlash = flash.GetHandle();
  ai.bulletTracer = tracer.GetHandle();
  ai.petroling = patrols;
  ai.pingPong = true;
  for (int w = 0; w < 3; ++w) {
    GameObject& point = e.CreateObject("waypoint");
    point.transform().SetPosition(at + Vec3{static_cast<float>(w) * 4.0f, 0, static_cast<float>(w % 2) * 4.0f});
    ai.patrollingArea.push_back(point.GetHandle());
  }
  return enemy;
}

void BM_GameplayFrame50Enemies(benchmark::State& state) {
  Engine engine;
  GameObject& player = engine.CreateObject("Player");
  player.SetTag("Player");
  player.AddComponent<SphereCollider>();
  auto& health = player.AddComponent<HealthManager>();
  health.isPlayer = true;
  health.totalHealth = 1e12f;  // stands for an hour of fire
  for (int i = 0; i < 50; ++i) {
    const float angle = static_cast<float>(i) * 0.1257f;
    const bool patrols = i % 2 == 1;
    const float radius = patrols ? 45.0f : 18.0f;  // in range and shooting, or out patrolling
    AddEnemy(engine, player, {radius * std::cos(angle), 0, radius * std::sin(angle)}, patrols);
  }
  engine.RunFrames(10);
  for (auto _ : state) engine.RunFrame();
}
BENCHMARK(BM_GameplayFrame50Enemies)->Unit(benchmark::kMicrosecond);

// Enemies spread over a square map on a jittered grid at one density (1,000 on 600 m a side),
// the player in the middle: the few near the player shoot, the rest patrol. Per enemy it
// should cost the same at any count.
void BM_GameplayFrame1000EnemiesMap(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Engine engine;
  GameObject& player = engine.CreateObject("Player");
  player.SetTag("Player");
  player.AddComponent<SphereCollider>();
  auto& health = player.AddComponent<HealthManager>();
  health.isPlayer = true;
  health.totalHealth = 1e12f;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const float span = 600.0f * std::sqrt(static_cast<float>(count) / 1000.0f);
  const float cell = span / static_cast<float>(side);
  for (int i = 0; i < count; ++i) {
    const float x = (static_cast<float>(i % side) + 0.5f) * cell - span * 0.5f + static_cast<float>((i * 7) % 5);
    const float z = (static_cast<float>(i / side) + 0.5f) * cell - span * 0.5f + static_cast<float>((i * 3) % 5);
    AddEnemy(engine, player, {x, 0, z}, i % 2 == 1);
  }
  engine.RunFrames(10);
  for (auto _ : state) engine.RunFrame();
  state.counters["per_enemy"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameplayFrame1000EnemiesMap)->Arg(50)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
