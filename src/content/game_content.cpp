/*
 * Registers the game's scenes and resource templates with the engine and builds the simpler
 * screens itself. RegisterGameContent pairs each scene name with a builder function, and a builder
 * creates that scene's objects when it is given the engine. The larger scenes, the levels and the
 * ad and promotion templates come from other builders that are only named here. The builders here
 * follow one pattern: create an object, add its components, then place it with the layout helpers
 * and pass handles between components that need each other.
 */
#include "content/game_content.h"

#include "content/layout.h"
#include "content/levels.h"
#include "content/promo_templates.h"
#include "content/scenes.h"
#include "device/connection_manager.h"
#include "flow/game_splash.h"
#include "flow/loading_handler.h"
#include "flow/loading_manager.h"
#include "flow/loading_sce.h"
#include "flow/loading_script.h"
#include "flow/sound_manager.h"
#include "flow/splash_logo_scenee.h"
#include "platform/engine/engine.h"
#include "platform/services/world.h"
#include "platform/world/audio.h"
#include "platform/world/ui.h"

namespace zorv {

// The persistent audio manager with its music sets and named effects.
void AddSoundManager(Engine& e) {
  GameObject& obj = e.CreateObject("soundManager");
  // The music source sits on a child object of its own, and the manager receives it as a handle
  // below. The effects are listed in the manager and are not tied to this source.
  GameObject& music = e.CreateObject("musicSource", &obj);
  auto& musicSource = music.AddComponent<AudioSource>();
  musicSource.loop = true;
  musicSource.channel = "music";

  auto& sm = obj.AddComponent<soundManager>();
  sm.musicSource = musicSource.HandleAs<AudioSource>();
  sm.musicVolumeLowIntensity = 0.2f;
  // Each set holds its clips and a volume. The first offers three tracks at 0.6 and the second a
  // single track at 0.8, so the order of the sets matters to code that picks one by index.
  sm.backgroundMusicClips = {
      MusicSet{{MakeClip("DesertRun", 96.0), MakeClip("NightRaid", 124.0), MakeClip("SteelHeart", 88.0)}, 0.6f},
      MusicSet{{MakeClip("VictoryLap", 45.0)}, 0.8f},
  };
  sm.effectClips = {
      EffectEntry{"buttonClick", {MakeClip("click_01", 0.15)}, 1.0f},
      EffectEntry{"coins", {MakeClip("coin_01", 0.4), MakeClip("coin_02", 0.45)}, 0.9f},
      EffectEntry{"levelComplete", {MakeClip("win_jingle", 2.5)}, 1.0f},
      EffectEntry{"levelFail", {MakeClip("fail_sting", 2.0)}, 1.0f},
      EffectEntry{"purchase", {MakeClip("cash_register", 0.8)}, 1.0f},
  };
}

namespace {

void BuildSplashLogo(Engine& e) {
  GameObject& logo = e.CreateObject("Logo");
  logo.AddComponent<Image>().sprite = "zorv_logo";
  layout::CentredAt(logo, layout::kCentre, {0, 0}, {420, 240});
  e.CreateObject("SplashLogoScenee").AddComponent<SplashLogoScenee>();
  // The audio manager is made together with the splash, so scenes that come after it can count on
  // it. A run that skips this scene has to call AddSoundManager itself.
  AddSoundManager(e);
}

void BuildLoading(Engine& e) {
  GameObject& canvas = e.CreateObject("LoadingCanvas");
  GameObject& art = e.CreateObject("LoadingArt", &canvas);
  art.AddComponent<Image>().sprite = "loading_art";
  GameObject& text = e.CreateObject("LoadingText", &canvas);
  text.AddComponent<Text>("Loading...");
  layout::Fill(art, 40);
  layout::CentredAt(text, layout::kBottom, {0, -80}, {300, 48});
  e.CreateObject("loadingHandler").AddComponent<loadingHandler>();
}

void BuildLoadingScreen(Engine& e) {
  GameObject& art = e.CreateObject("LoadingScreenArt");
  art.AddComponent<Image>().sprite = "loading_screen";
  layout::Fill(art, 40);
  e.CreateObject("LoadingSce").AddComponent<LoadingSce>();
}

void BuildMain_Menu(Engine& e) {
  GameObject& canvas = e.CreateObject("Main_MenuCanvas");
  auto& bar = e.CreateObject("loadingSlider", &canvas).AddComponent<Slider>();
  layout::CentredAt(bar.gameObject(), layout::kBottom, {0, -80}, {720, 40});
  auto& mgr = e.CreateObject("LoadingManager").AddComponent<LoadingManager>();
  mgr.LevelName = "StartMenu";  // the video splash leads into the alternative menu
  mgr.loadingSlider = bar.HandleAs<Slider>();
}

}  // namespace

void RegisterGameContent(Engine& engine) {
  // Names are matched to builders here, and two pairs differ only in case: "Loading" and
  // "loading", "StartMenu" and "startMenu". They are separate scenes with separate builders, so
  // keep the spelling exact.
  engine.AddScene(kFirstSceneName, BuildAdsStartUp);
  engine.AddScene(kSplashSceneName, BuildSplashLogo);
  engine.AddScene("Loading", BuildLoading);
  engine.AddScene("MainMenu", BuildMainMenu);
  engine.AddScene("GamePlay 3-New", BuildGamePlay);
  engine.AddScene("LoadingScreen", BuildLoadingScreen);
  engine.AddScene("Main_Menu", BuildMain_Menu);
  engine.AddScene("StartMenu", BuildStartMenu);
  engine.AddScene("levels", BuildLevels);
  engine.AddScene("loading", BuildLegacyLoading);
  engine.AddScene("startMenu", BuildLegacyStartMenu);
  RegisterLevels(engine);
  RegisterAdTemplates(engine.resources());
  // The pages the internet check downloads; the default world scripts both. With real probes the
  // world's own addresses are downloaded, so a world file can point the check at its servers.
  std::vector<std::string> websites{"https://www.google.com", "https://www.baidu.com"};
  // The default addresses are replaced only if a world exists, asks for real probes and lists at
  // least one website. An empty list keeps the defaults, so the check is not left without a page.
  if (const World* world = engine.services().Find<World>(); world && world->realProbes && !world->websites.empty()) {
    websites.clear();
    // Only the addresses are copied; the script stored with each one is not used here.
    for (const auto& [address, script] : world->websites) websites.push_back(address);
  }
  RegisterWebsiteSettingsData(engine.resources(), std::move(websites));
  // The cross-promotion cards and dialog.
  RegisterCrossPromoTemplates(engine.resources(), engine.log());
}

}  // namespace zorv
