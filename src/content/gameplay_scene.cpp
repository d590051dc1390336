#include <functional>
#include <string>

#include "ads/ad_controller.h"
#include "content/layout.h"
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
                     const Handle<GamePlayHud>& hud) {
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

  using namespace layout;
  Button& pauseBtn = AddHudButton(e, canvas, "PauseBtn", "OnPausePressed", &GamePlayHud::OnPausePressed, h);
  At(pauseBtn.gameObject(), kTopRight, {-24, 20}, {140, 64});

  // The end-of-level and pause panels: a column of buttons in a box. The pause and win panels
  // show the native banner at the bottom left, so they stand right of the middle, between it
  // and the fire controls.
  auto column = [](std::initializer_list<Button*> buttons, float top) {
    for (Button* b : buttons) {
      CentredAt(b->gameObject(), kTop, {0, top}, {360, 72});
      top += 92;
    }
  };
  GameObject& pause = AddPanel(e, canvas, "PauseDialog");
  pause.AddComponent<PausePanelSoundHandler>();
  Button& resume = AddHudButton(e, pause, "ResumeBtn", "OnResumePressed", &GamePlayHud::OnResumePressed, h);
  Button& pauseRestart =
      AddHudButton(e, pause, "PauseRestartBtn", "OnRestartPressed", &GamePlayHud::OnRestartPressed, h);
  Button& pauseHome = AddHudButton(e, pause, "PauseHomeBtn", "OnHomePressed", &GamePlayHud::OnHomePressed, h);
  hud.PauseDialog = pause.GetHandle();
  constexpr Vec2 kRightOfMiddle{1, 0.5f};
  Of(pause).Place(kRightOfMiddle, {-200, 0}, {440, 380}, kRightOfMiddle);
  column({&resume, &pauseRestart, &pauseHome}, 96);

  GameObject& complete = AddPanel(e, canvas, "LevelComplete");
  Button& next = AddHudButton(e, complete, "NextBtn", "OnNextPressed", &GamePlayHud::OnNextPressed, h);
  Button& completeHome = AddHudButton(e, complete, "CompleteHomeBtn", "OnHomePressed", &GamePlayHud::OnHomePressed, h);
  Button& twoX = AddHudButton(e, complete, "TwoXRewardButton", "TwoXreward", &GamePlayHud::TwoXreward, h);
  auto& reward = e.CreateObject("LevelWinReward", &complete).AddComponent<Text>("1000");
  Of(complete).Place(kRightOfMiddle, {-200, 0}, {440, 460}, kRightOfMiddle);
  CentredAt(reward.gameObject(), kTop, {0, 60}, {300, 56});
  column({&next, &twoX, &completeHome}, 160);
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
  Button& failRestart = AddHudButton(e, fail, "FailRestartBtn", "OnRestartPressed", &GamePlayHud::OnRestartPressed, h);
  Button& failHome = AddHudButton(e, fail, "FailHomeBtn", "OnHomePressed", &GamePlayHud::OnHomePressed, h);
  hud.LevelFail = fail.GetHandle();
  CentredAt(fail, kCentre, {0, 0}, {520, 300});
  column({&failRestart, &failHome}, 96);

  GameObject& timer = AddPanel(e, canvas, "FreeplayTimereAd");
  auto& minutes = e.CreateObject("AdMinuteText", &timer).AddComponent<Text>("1");
  auto& seconds = e.CreateObject("AdSecondText", &timer).AddComponent<Text>("0");
  CentredAt(timer, kTop, {0, 52}, {200, 64});
  At(minutes.gameObject(), {0.5f, 0.5f}, {0, 0}, {90, 56});
  At(seconds.gameObject(), {0.5f, 0.5f}, {10, 0}, {90, 56});
  minutes.gameObject().GetComponent<RectTransform>()->pivot = {1, 0.5f};
  seconds.gameObject().GetComponent<RectTransform>()->pivot = {0, 0.5f};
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
