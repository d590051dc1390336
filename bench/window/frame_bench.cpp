// The window's wall-clock cost of drawing a frame in software. Goal: a level with 50 enemies at
// 1280 x 720 under 8 ms, with the HUD, minimap and world all drawn.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/game_session.h"
#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "app/window/frame_renderer.h"
#include "platform/world/collider.h"
#include "platform/world/effects.h"

namespace {

using namespace zorv;

// The first story level, reached as a player would, with 50 more enemies spread ahead. (While
// the level fades in from black, its first 1.7 s, a frame costs about 6 ms more: a translucent
// fill of the whole screen in software.)
struct LevelScene {
  // `accelerated`: SDL's GPU renderer on a hidden offscreen window; `renderer` stays null where
  // the platform has none.
  explicit LevelScene(int width, int height, bool accelerated = false) {
    if (accelerated) {
      SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
      window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN);
      renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
      if (!renderer) return;
    } else {
      surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
      renderer = SDL_CreateSoftwareRenderer(surface);
    }
    SessionSettings settings;
    settings.fresh = true;
    session = std::make_unique<GameSession>(std::move(settings));
    (void)session->Start();
    FitGameScreen(session->engine(), width, height);
    ScenarioRunner runner(*session);
    const ScenarioParse script = ParseScenario(
        "wait 16.1\npress gotoVahicleSelection\nwait 4\nad close\nwait 1\npress gotoLevelSelection 1\n"
        "press selectLevelBtn 0\nwait 9.2\nwait 2\n",  // in play: past the level's 1.7 s fade from black
        "bench");
    (void)runner.Run(script.scenario);
    Engine& engine = session->engine();
    const GameObject* player = engine.FindWithTag("Player");
    const Vec3 at = player ? player->transform().Position() : Vec3{};
    const Vec3 ahead = player ? player->transform().Forward() : Vec3::Forward();
    const Vec3 side = Cross(Vec3::Up(), ahead).Normalized();
    for (int i = 0; i < 50; ++i) {
      GameObject& enemy = engine.CreateObject("BenchEnemy" + std::to_string(i));
      enemy.SetTag("Enemy");
      enemy.transform().SetPosition(at + ahead * (6.0f + static_cast<float>(i / 10) * 6.0f) +
                                    side * (static_cast<float>(i % 10) - 4.5f) * 2.5f);
      auto& body = enemy.AddComponent<BoxCollider>();
      body.center = {0, 0.9f, 0};
      body.size = {0.8f, 1.8f, 0.8f};
      GameObject& marker = engine.CreateObject("TargetMarker", &enemy);
      marker.transform().SetLocalPosition({0, 2.6f, 0});
      marker.AddComponent<SpriteRenderer>().sprite = "target_marker";
    }
    (void)session->RunFrames(1);
    frame = std::make_unique<FrameRenderer>(renderer, nullptr);
  }
  ~LevelScene() {
    frame.reset();
    session.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) {
      SDL_DestroyWindow(window);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
  }
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<GameSession> session;
  std::unique_ptr<FrameRenderer> frame;
};

void BM_DrawLevelWith50Enemies(benchmark::State& state) {
  LevelScene scene(1280, 720);
  for (auto _ : state) {
    scene.frame->Draw(scene.session->engine(), {});
    benchmark::ClobberMemory();
  }
  state.counters["boxes"] = scene.frame->World().Stats().boxes;
  state.counters["faces"] = scene.frame->World().Stats().faces;
  state.counters["widgets"] = static_cast<double>(scene.frame->Widgets().size());
}
BENCHMARK(BM_DrawLevelWith50Enemies)->Unit(benchmark::kMillisecond);

// The same frame by the accelerated renderer, presented so the drawing is done when timed (on a
// machine without a GPU, EGL's software rasteriser stands in: then it says little).
void BM_DrawLevelWith50EnemiesAccelerated(benchmark::State& state) {
  LevelScene scene(1280, 720, true);
  if (!scene.frame) {
    state.SkipWithError("no accelerated renderer on the offscreen driver");
    return;
  }
  for (auto _ : state) {
    scene.frame->Draw(scene.session->engine(), {});
    SDL_RenderPresent(scene.renderer);
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(scene.renderer, &info) == 0) state.SetLabel(info.name);
}
BENCHMARK(BM_DrawLevelWith50EnemiesAccelerated)->Unit(benchmark::kMillisecond);

// The world's triangles alone, without filling them.
void BM_BuildWorldTriangles(benchmark::State& state) {
  LevelScene scene(1280, 720);
  WorldView view;
  for (auto _ : state) {
    benchmark::DoNotOptimize(view.Build(scene.session->engine(), 1280, 720));
  }
  state.counters["faces"] = view.Stats().faces;
}
BENCHMARK(BM_BuildWorldTriangles)->Unit(benchmark::kMicrosecond);

}  // namespace
