// What a frame pays for components that do nothing this frame (on inactive objects, or
// without the hook), and the overlay's panel path: a texture made, filled and uploaded as a
// banner panel is on every size report. Figures are read, never asserted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/world/overlay.h"

namespace zorv {
namespace {

class Spinner : public Component {
 public:
  std::uint64_t turns = 0;

 private:
  void OnUpdate() override { ++turns; }
  void OnLateUpdate() override { ++turns; }
};

// `count` components that override the per-frame hooks, all but one in 100 on objects that are
// switched off after their start (menus and pooled objects a scene keeps hidden).
void BM_FrameDispatchMostlyInactive(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  Engine engine;
  std::vector<GameObject*> objects;
  for (std::size_t i = 0; i < count; ++i) {
    GameObject& o = engine.CreateObject("spinner");
    o.AddComponent<Spinner>();
    objects.push_back(&o);
  }
  engine.RunFrames(3);
  for (std::size_t i = 0; i < count; ++i)
    if (i % 100 != 0) objects[i]->SetActive(false);
  for (auto _ : state) engine.RunFrame();
  state.counters["per_component"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatchMostlyInactive)->Arg(10000);

// A native-sized panel: made, filled whole, bordered, uploaded, freed.
void BM_PanelTextureRebuilt(benchmark::State& state) {
  Engine engine;
  Overlay& overlay = engine.overlay();
  const Color fill{0.1f, 0.2f, 0.3f, 1}, border{1, 1, 1, 1};
  for (auto _ : state) {
    OverlayTexture t = overlay.CreateTexture(1110, 280);
    t.Fill(fill);
    t.FillRect(0, 0, 1110, 4, border);
    t.FillRect(0, 276, 1110, 4, border);
    t.Upload();
    benchmark::DoNotOptimize(t.GetPixel(5, 5));
  }
}
BENCHMARK(BM_PanelTextureRebuilt);

}  // namespace
}  // namespace zorv
