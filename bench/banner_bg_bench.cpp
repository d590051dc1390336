// Cost of the banner backgrounds on the overlay: a frame with the three panels built draws six
// calls and builds nothing; a size report costs one panel image built pixel by pixel. Goal: the
// built frame stays a small fraction of the rebuild. Figures are read, never asserted.
#include <benchmark/benchmark.h>

#include <string>

#include "ads/ad_controller.h"
#include "ads/banner_bg_manager.h"
#include "platform/engine/engine.h"
#include "platform/services/device_info.h"
#include "platform/world/overlay.h"

namespace zorv {
namespace {

// Only its settings are read: no start-up.
class StillAdController : public AdController {
  void OnStart() override {}
};

class FixedBannerView : public BannerView {
 public:
  FixedBannerView(float width, float height) : width_(width), height_(height) {}
  void OnLoaded(Callback) override {}
  void OnFailedToLoad(ErrorCallback) override {}
  void OnOpening(Callback) override {}
  void OnPaid(PaidCallback) override {}
  void Load(const AdRequest&) override {}
  void Show() override {}
  void Hide() override {}
  void Destroy() override {}
  [[nodiscard]] float GetWidthInPixels() const override { return width_; }
  [[nodiscard]] float GetHeightInPixels() const override { return height_; }
  [[nodiscard]] bool IsLoaded() const override { return true; }
  [[nodiscard]] AdResponseInfo ResponseInfo() const override { return {}; }
  [[nodiscard]] const std::string& UnitId() const noexcept override { return unit_; }
  [[nodiscard]] AdSize Size() const noexcept override { return {}; }
  [[nodiscard]] AdPosition Position() const noexcept override { return AdPosition::Bottom; }

 private:
  float width_, height_;
  std::string unit_ = "bench";
};

struct Panels {
  explicit Panels(Engine& engine) {
    engine.services().Emplace<DeviceInfo>();
    GameObject& object = engine.CreateObject("AdController");
    object.AddComponent<StillAdController>().showBannerBackground = true;
    bg = &object.AddComponent<BannerBgManager>();
    bg->SetBannerSize(FixedBannerView(728, 90));
    bg->SetAdaptivBannerSize(FixedBannerView(1920, 100));
    bg->SetNativeSize(FixedBannerView(600, 500));
    engine.RunFrame();
  }
  BannerBgManager* bg = nullptr;
};

void BM_BannerBgFrameBuilt(benchmark::State& state) {
  Engine engine;
  Panels panels(engine);
  const std::size_t events = engine.overlay().TextureEvents().size();
  for (auto _ : state) engine.RunFrame();
  state.counters["draws"] = static_cast<double>(engine.overlay().Draws().size());
  state.counters["texture_events"] = static_cast<double>(engine.overlay().TextureEvents().size() - events);
}
BENCHMARK(BM_BannerBgFrameBuilt);

// The same frame after a native size report: that one image is built anew.
void BM_BannerBgFrameAfterSizeReport(benchmark::State& state) {
  Engine engine;
  Panels panels(engine);
  const FixedBannerView native(600, 500);
  for (auto _ : state) {
    panels.bg->SetNativeSize(native);
    engine.RunFrame();
  }
  state.counters["draws"] = static_cast<double>(engine.overlay().Draws().size());
}
BENCHMARK(BM_BannerBgFrameAfterSizeReport);

}  // namespace
}  // namespace zorv
