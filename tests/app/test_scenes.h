#pragma once
// A two-scene game small enough to read at a glance, for driving the command's parts.
//   Title: MenuPnl (PlayBtn -> Level, SlowBtn -> time scale 0.5, QuitBtn -> quit),
//          hidden SettingsPanel (MusicSlider -> MusicVolume, BackBtn), TitleText "Zorv",
//          and a Director that logs "Title ready", goes to Level after 2 s, logs pauses.
//   Level: LevelText "Level 1".
#include <string>

#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"
#include "platform/world/ui.h"

namespace zorv::testing {

class Director : public Component {
 private:
  void OnStart() override {
    log().Info("Title ready");
    Invoke([this] { engine().LoadScene("Level"); }, 2.0);
  }
  void OnApplicationPause(bool paused) override { log().Info(paused ? "paused" : "resumed"); }
};

inline Button& AddButton(Engine& e, GameObject& parent, std::string name, std::string op, std::string arg,
                         std::function<void()> fn) {
  auto& button = e.CreateObject(std::move(name), &parent).AddComponent<Button>();
  button.onClick.Add(std::move(op), std::move(arg), std::move(fn));
  return button;
}

inline void RegisterTestScenes(Engine& engine) {
  engine.AddScene("Title", [](Engine& e) {
    GameObject& menu = e.CreateObject("MenuPnl");
    AddButton(e, menu, "PlayBtn", "gotoLevelSelection", "1", [&e] { e.LoadScene("Level"); });
    AddButton(e, menu, "SlowBtn", "slowMotion", "", [&e] { e.clock().SetTimeScale(0.5); });
    AddButton(e, menu, "QuitBtn", "quitGame", "", [&e] { e.application().Quit(); });
    GameObject& settings = e.CreateObject("SettingsPanel");
    auto& slider = e.CreateObject("MusicSlider", &settings).AddComponent<Slider>();
    slider.AddListener([&e](float v) { e.store().SetFloat("MusicVolume", v); });
    AddButton(e, settings, "BackBtn", "closeSettings", "", [] {});
    settings.SetActive(false);
    e.CreateObject("TitleText").AddComponent<Text>("Zorv");
    e.CreateObject("Director").AddComponent<Director>();
  });
  engine.AddScene("Level", [](Engine& e) { e.CreateObject("LevelText").AddComponent<Text>("Level 1"); });
}

}  // namespace zorv::testing
