#pragma once
// A fresh engine (a new process) with the game's content, a simulated clock driven by hand,
// and recorders for log lines, scenes entered and ad controller calls.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ads/ad_controller.h"
#include "ads/remote_switches.h"
#include "content/game_content.h"
#include "engine_fixture.h"
#include "platform/services/progress_store.h"
#include "switch_table.h"

namespace zorv::testing {

// Records every call the screens make on the ad controller.
class RecordingAdController : public AdController {
 public:
  std::vector<std::string> calls;
  // A recording double: no connectivity check, no ads network start-up.
  void OnStart() override {}
  void CheckMyInternet() override { calls.push_back("CheckMyInternet"); }
  void RequestAppOpenAtStartOfGame() override { calls.push_back("RequestAppOpenAtStartOfGame"); }
  void ShowAppOpenAdAtFirstTimeIfAvailable() override { calls.push_back("ShowAppOpenAdAtFirstTimeIfAvailable"); }
  void ShowBannerAd() override { calls.push_back("ShowBannerAd"); }
  void HideBannerAd() override { calls.push_back("HideBannerAd"); }
  void HideBannerAd(BannerAdTypes t) override {
    calls.push_back("HideBannerAd(" + std::string(BannerAdTypeName(t)) + ")");
  }
  void showNativeBannerAd() override { calls.push_back("showNativeBannerAd"); }
  void hideNativeBannerAd() override { calls.push_back("hideNativeBannerAd"); }
  void ShowAd(AdType t) override { calls.push_back("ShowAd(" + std::string(AdTypeName(t)) + ")"); }
};

// Records every name-only analytics event.
class RecordingAnalytics : public ZorvAnalysisManager {
 public:
  std::vector<std::string> events;
  void CustomEvent(const std::string& name) override { events.push_back(name); }
};

struct SceneEntry {
  std::string name;
  double time;
};

class GameFixture : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    engine.OnSceneLoaded([this](const Scene& s) { scenes.push_back({s.Name(), engine.clock().RealTime()}); });
    testing_support::UseSwitchTable(switches);
    RegisterGameContent(engine);
  }

  // An ad controller that lives across scenes, as the real one does.
  // With it, an analytics manager as its `fbhandler` (see `analytics`).
  RecordingAdController& AddAdController() {
    GameObject& obj = engine.CreateObject("AdController");
    auto& ad = obj.AddComponent<RecordingAdController>();
    auto& an = obj.AddComponent<RecordingAnalytics>();
    ad.fbhandler = an.HandleAs<ZorvAnalysisManager>();
    analytics = &an;
    return ad;
  }

  void Start(std::string_view scene) {
    engine.LoadScene(scene);
    engine.RunFrame();
  }
  [[nodiscard]] std::string Active() const { return engine.ActiveSceneName(); }

  std::vector<SceneEntry> scenes;
  std::map<std::string, bool> switches;
  RecordingAnalytics* analytics = nullptr;  // set by AddAdController
};

}  // namespace zorv::testing
