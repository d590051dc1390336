#include <functional>
#include <string>

#include "ads/ad_controller.h"
#include "content/scenes.h"
#include "flow/game_play_hud.h"
#include "flow/level_fail.h"
#include "flow/level_loader.h"
#include "flow/pause_panel_sound_handler.h"
#include "gameplay/obj_set_active_false.h"
#include "platform/engine/engine.h"
#include "platform/world/collider.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {

using HudOp = void (GamePlayHud::*)();

// A button whose click runs one HUD operation, then the click sound.
Button& AddHudButton(Engine& e, GameObject& parent, std::string name, const char* op, HudOp fn,
                     Handle<GamePlayHud> hud) {
  auto& button = e.CreateObject(std::move(name), &parent).AddComponent<Button>();
  button.onClick.Add(op, [hud, fn] {
    if (hud) (hud.Get()->*fn)();
  });
  button.onClick.Add("PlayClickSound", [hud] {
    if (hud) hud->PlayClickSound();
  });
  return button;
}

GameObject& AddPanel(Engine& e, GameObject& parent, std::string name) {
  GameObject& panel = e.CreateObject(std::move(name), &parent);
  panel.SetActive(false);
  return panel;
}

}  // namespace

void BuildGamePlay(Engine& e) {
  // First: the level must exist before the HUD and the level's own components start.
  e.CreateObject("LevelLoader").AddComponent<LevelLoader>();

  GameObject& canvas = e.CreateObject("HUDCanvas");
  auto& hud = canvas.AddComponent<GamePlayHud>();
  Handle<GamePlayHud> h = hud.HandleAs<GamePlayHud>();

  AddHudButton(e, canvas, "PauseBtn", "OnPausePressed", &GamePlayHud::OnPausePressed, h);

  GameObject& pause = AddPanel(e, canvas, "PauseDialog");
  pause.AddComponent<PausePanelSoundHandler>();
  AddHudButton(e, pause, "ResumeBtn", "OnResumePressed", &GamePlayHud::OnResumePressed, h);
  AddHudButton(e, pause, "PauseRestartBtn", "OnRestartPressed", &GamePlayHud::OnRestartPressed, h);
  AddHudButton(e, pause, "PauseHomeBtn", "OnHomePressed", &GamePlayHud::OnHomePressed, h);
  hud.PauseDialog = pause.GetHandle();

  GameObject& complete = AddPanel(e, canvas, "LevelComplete");
  AddHudButton(e, complete, "NextBtn", "OnNextPressed", &GamePlayHud::OnNextPressed, h);
  AddHudButton(e, complete, "CompleteHomeBtn", "OnHomePressed", &GamePlayHud::OnHomePressed, h);
  Button& twoX = AddHudButton(e, complete, "TwoXRewardButton", "TwoXreward", &GamePlayHud::TwoXreward, h);
  auto& reward = e.CreateObject("LevelWinReward", &complete).AddComponent<Text>("1000");
  hud.TwoXRewardButton = twoX.gameObject().GetHandle();
  hud.LevelWinReward = reward.HandleAs<Text>();
  hud.LevelComplete = complete.GetHandle();

  // The rate prompt: asked a second after a won level's panel shows, before its interstitial's
  // countdown ends, so the dialog is waiting when the ad closes; once rated it never opens.
  auto& askRating = complete.AddComponent<objSetActiveFalse>();
  askRating.delayTime = 1.0f;
  askRating.EventAfterTime.Add("PromptRateMenu", "true", [] {
    if (auto ad = AdController::instance) ad->PromptRateMenu(true);
  });

  GameObject& fail = AddPanel(e, canvas, "LevelFail");
  AddHudButton(e, fail, "FailRestartBtn", "OnRestartPressed", &GamePlayHud::OnRestartPressed, h);
  AddHudButton(e, fail, "FailHomeBtn", "OnHomePressed", &GamePlayHud::OnHomePressed, h);
  hud.LevelFail = fail.GetHandle();

  GameObject& timer = AddPanel(e, canvas, "FreeplayTimereAd");
  auto& minutes = e.CreateObject("AdMinuteText", &timer).AddComponent<Text>("1");
  auto& seconds = e.CreateObject("AdSecondText", &timer).AddComponent<Text>("0");
  hud.FreeplayTimereAd = timer.GetHandle();
  hud.AdMinuteText = minutes.HandleAs<Text>();
  hud.AdSecondText = seconds.HandleAs<Text>();

  // Below the play area: falling off the map fails the level.
  GameObject& zone = e.CreateObject("FailZone");
  // Under the whole map: falling off the world fails the level.
  zone.transform().SetLocalPosition({0, -20.0f, 0});
  zone.AddComponent<BoxCollider>().size = {4000.0f, 2.0f, 4000.0f};
  zone.AddComponent<LEvelFail>().GP = h;

  // Test panel: wins or fails the current level on a press, for scenarios and QA.
  GameObject& debug = e.CreateObject("LevelDebug");
  auto& win = e.CreateObject("WinLevelBtn", &debug).AddComponent<Button>();
  win.onClick.Add("ShowLevelCompleteDialog", [h] {
    if (h) h->ShowLevelCompleteDialog();
  });
  auto& lose = e.CreateObject("FailLevelBtn", &debug).AddComponent<Button>();
  lose.onClick.Add("ShowFailedDialog", [h] {
    if (h) h->ShowFailedDialog();
  });
}

}  // namespace zorv
