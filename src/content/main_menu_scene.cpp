#include "content/scenes.h"
#include "flow/menu_controller.h"
#include "flow/sound_manager.h"
#include "platform/engine/engine.h"
#include "platform/world/ui.h"

namespace zorv {

void BuildMainMenu(Engine& e) {
  GameObject& canvas = e.CreateObject("MainMenuCanvas");
  GameObject& main = e.CreateObject("mainPnl", &canvas);

  auto& menu = e.CreateObject("MenuController").AddComponent<MenuController>();

  GameObject& settings = e.CreateObject("settingPnl", &canvas);
  auto& volume = e.CreateObject("volumeSlider", &settings).AddComponent<Slider>();
  auto& music = e.CreateObject("musicSlider", &settings).AddComponent<Slider>();
  volume.SetValueWithoutNotify(e.store().GetFloat("GameVolume", 1.0f));
  music.SetValueWithoutNotify(e.store().GetFloat("MusicVolume", 1.0f));
  menu.volumeSlider = volume.HandleAs<Slider>();
  menu.musicSlider = music.HandleAs<Slider>();
  volume.AddListener([h = menu.HandleAs<MenuController>()](float) {
    if (h) h->OnVolumeChange();
  });
  music.AddListener([h = menu.HandleAs<MenuController>()](float) {
    if (h) h->OnMusicVolumeChange();
  });

  auto& play = e.CreateObject("PlayBtn", &main).AddComponent<Button>();
  play.onClick.Add("gotoGamePlay", [h = menu.HandleAs<MenuController>()] {
    if (h) h->gotoGamePlay();
  });
  // A copy of the audio manager, as an editor scene would carry: it removes itself.
  AddSoundManager(e);
}

}  // namespace zorv
