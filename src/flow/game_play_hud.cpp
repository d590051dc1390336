/*
 * Runs one level's HUD from the stored mode and level number to the trip back through the loading
 * scene. EndLevel gates the win and fail sequences, and levelEnd_ also decides whether pausing is
 * allowed. Coins and progress go through the progress store, while the static scene change details
 * carry the target and the ad wish to the next scene. Pausing slows the game clock, so each way
 * out restores it before loading.
 */
#include "flow/game_play_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ads/ad_controller.h"
#include "ads/remote_switches.h"
#include "flow/current_scene_change_details.h"
#include "flow/pause_panel_sound_handler.h"
#include "flow/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"

namespace zorv {

namespace {
constexpr const char* kDoubleRewardQuestion =
    "Are You Sure You Want To Watch Reward Video Ad? \n To Double Your Reward";
}  // namespace

void GamePlayHud::OnCreate() {
  ProgressStore& store = engine().store();
  mode = store.GetInt(keys::kMode, 1);
  selectedLevel = store.GetInt(keys::kSelectedLevel, 0);
  // Cleared levels are counted per mode, so mode has to be read before this key is built.
  unlockedLevel = store.GetInt(keys::ClearLevelsMode(mode), 0);
  SoundManager = soundManager::instance;
}

void GamePlayHud::OnStart() {
  SendEvent("_Start");
  // Only mode 2 runs the ad countdown; in other modes OnUpdate returns at once.
  if (mode == 2) {
    if (FreeplayTimereAd) FreeplayTimereAd->SetActive(true);
    AdtimerIsRunning = true;
  }
}

void GamePlayHud::OnUpdate() {
  if (!AdtimerIsRunning) return;
  if (timeToShowAd > 0) {
    // Scaled frame time: the countdown all but stops while paused.
    timeToShowAd -= static_cast<float>(engine().clock().DeltaTime());
    // The last step usually overshoots zero; show 0:0 rather than -1:-1 for that frame.
    float left = std::max(timeToShowAd, 0.0f);
    // With 59.98 left this shows 0 and 59; the seconds are not padded, so 5 shows as "5".
    Adminutes = static_cast<int>(std::floor(left / 60.0f));
    Adseconds = static_cast<int>(std::floor(std::fmod(left, 60.0f)));
    UpdateTimeAdTimer(Adminutes, Adseconds);
    return;
  }
  if (RemoteSwitch("FreeplayAd_AfterTimer_Interstitial_Ad_Active")) {
    if (auto ad = AdController::instance; ad && !PauseShown()) ad->ShowAd(AdController::AdType::INTERSTITIAL);
  }
  // The interval restarts whether or not an ad was shown, so a turn missed through the switch or
  // the pause panel is skipped, not postponed.
  timeToShowAd = kFreeplayAdInterval;
}

void GamePlayHud::UpdateTimeAdTimer(int min, int sec) {
  if (AdMinuteText) AdMinuteText->text = std::to_string(min);
  if (AdSecondText) AdSecondText->text = std::to_string(sec);
}

// ---- level complete -------------------------------------------------------

void GamePlayHud::ShowLevelCompleteDialog() {
  if (EndLevel(LevelEnd::Won)) StartSequence(LevelCompleteSequence());
}

// Returns true when the caller may run its sequence. A second win is refused, which keeps the win
// reward from being paid twice, and a fail after a win or a win after a fail is refused as well.
bool GamePlayHud::EndLevel(LevelEnd end) {
  if (levelEnd_ == LevelEnd::None) {
    levelEnd_ = end;
    return true;
  }
  // Repeated fails show the same panel again and change nothing, so they still run.
  if (end == LevelEnd::Failed && levelEnd_ == LevelEnd::Failed) return true;
  log().Warning(end == LevelEnd::Won ? "Level already ended, later win ignored"
                                     : "Level already ended, later fail ignored");
  return false;
}

void GamePlayHud::ReportLevel(const char* result) {
  engine().events().Emit(
      "level", {{"mode", std::int64_t{mode}}, {"index", std::int64_t{selectedLevel}}, {"result", std::string(result)}});
}

Sequence GamePlayHud::LevelCompleteSequence() {
  ReportLevel("win");
  {
    // The coins are stored before the first wait, so the reward does not depend on the rest of the
    // sequence running.
    ProgressStore& store = engine().store();
    store.SetInt(keys::kCoins, keys::SaturatingAdd(store.GetInt(keys::kCoins), kWinReward));
  }
  if (LevelWinReward) LevelWinReward->text = std::to_string(kWinReward);
  co_await NextFrame();

  SendEvent("_Win");
  // Won while paused: the win takes over from the pause panel.
  if (PauseShown()) EndPause();
  // The last level leaves here, before the panel, the ads and the cleared count below are reached.
  if (selectedLevel == kLastLevelIndex) {
    currentSceneChangeDetails::GotoModesFromGameplay = mode == 1 || mode == 2;
    if (RemoteSwitch("HomeButtonAd")) currentSceneChangeDetails::ShowAd = true;
    GoThroughLoading("MainMenu");
    co_return;
  }

  if (LevelComplete) LevelComplete->SetActive(true);
  if (auto ad = AdController::instance) {
    ad->showNativeBannerAd();
    ad->HideBannerAd(AdController::BannerAdTypes::BANNER);
    if (RemoteSwitch("LevelCompleteAd")) ad->ShowAd(AdController::AdType::INTERSTITIAL);
  }
  ProgressStore& store = engine().store();
  const std::string clearedKey = keys::ClearLevelsMode(mode);
  const int cleared = store.GetInt(clearedKey, 0);
  // Only winning the newest open level opens the next one; replays leave progress alone.
  if (store.GetInt(keys::kSelectedLevel, 0) == cleared) {
    store.SetInt(clearedKey, keys::SaturatingAdd(cleared, 1));
    unlockedLevel = store.GetInt(clearedKey, 0);
  }
}

// ---- doubled reward -------------------------------------------------------

void GamePlayHud::TwoXreward() {
  auto ad = AdController::instance;
  // One request at a time: a tap while one is open is not a second request.
  if (!ad || ad->RewardRequestInFlight()) return;
  // The flag and the grant are set up before the ad opens, because the outcome handler pays only
  // while Reward2x is true.
  Reward2x = true;
  ad->StageRewardGrant({"hud", "doubled", {{keys::kCoins, kWinReward, true}}});
  ad->RewardConfirmationText = kDoubleRewardQuestion;
  ad->ShowAd(AdController::AdType::REWARDED_INTERSTITIAL);
}

// Takes the outcome of the rewarded ad and reports it on the event bus, paid or not. Reward2x is
// cleared on both paths, so a second positive outcome for the same request pays nothing.
void GamePlayHud::GiveRewardInGamePlayAfterAd(bool value) {
  const bool granted = value && Reward2x;
  // The request this outcome answers, as the controller numbered it when it opened.
  const auto ad = AdController::instance;
  const auto request = static_cast<std::int64_t>(ad ? ad->LatestRewardRequestId() : 0);
  engine().events().Emit("reward", {{"screen", std::string("hud")},
                                    {"granted", granted},
                                    {"kind", std::string(granted ? "doubled" : "")},
                                    {"request", request}});
  if (!value) {
    Reward2x = false;
    return;
  }
  if (!Reward2x) return;
  Reward2x = false;
  ProgressStore& store = engine().store();
  // Adds one more kWinReward, since the win sequence has already paid the first; the label shows
  // the total of 2000.
  store.SetInt(keys::kCoins, keys::SaturatingAdd(store.GetInt(keys::kCoins), kWinReward));
  if (LevelWinReward) LevelWinReward->text = std::to_string(2 * kWinReward);
  if (TwoXRewardButton)
    if (auto* button = TwoXRewardButton->GetComponent<Button>()) button->interactable = false;
}

// ---- fail -----------------------------------------------------------------

void GamePlayHud::ShowFailedDialog() { ShowDialog(); }

void GamePlayHud::ShowDialog() {
  if (EndLevel(LevelEnd::Failed)) StartSequence(FailSequence());
}

Sequence GamePlayHud::FailSequence() {
  // Each fail contact runs its own wait, so several of these sequences can be under way at once.
  co_await Wait(kFailPanelDelay);
  if (!LevelFail) co_return;
  // A second fail contact shows the same panel again; the level failed once.
  if (!LevelFail->ActiveSelf()) ReportLevel("fail");
  LevelFail->SetActive(true);
}

// ---- pause ----------------------------------------------------------------

void GamePlayHud::OnPausePressed() {
  // The pause button stays on screen over the level-complete panel; a won level has nothing to pause.
  if (levelEnd_ == LevelEnd::Won) return;
  if (auto* sound = PauseSound()) sound->TurnSoundOnOff(false);
  // At this scale one game second takes 10000 real ones, so a fail wait of 2 would last over five
  // hours.
  engine().clock().SetTimeScale(kPausedTimeScale);
  if (PauseDialog) PauseDialog->SetActive(true);
  if (auto ad = AdController::instance) {
    SendEvent("_Pause");
    ad->showNativeBannerAd();
    ad->HideBannerAd(AdController::BannerAdTypes::BANNER);
    if (RemoteSwitch("PauseButtonAd")) ad->ShowAd(AdController::AdType::INTERSTITIAL);
  }
}

// Undoes the pause in full: sound, clock and panel, and the native ad is swapped back for the
// banner.
void GamePlayHud::OnResumePressed() {
  if (auto* sound = PauseSound()) sound->TurnSoundOnOff(true);
  engine().clock().SetTimeScale(1.0);
  if (auto ad = AdController::instance) {
    SendEvent("_Resume");
    ad->HideBannerAd(AdController::BannerAdTypes::NATIVE);
    ad->ShowBannerAd();
  }
  if (PauseDialog) PauseDialog->SetActive(false);
}

// Ends the pause without the "_Resume" event and without bringing the banner back, as the
// level-complete panel sets its own ads right after.
void GamePlayHud::EndPause() {
  if (auto* sound = PauseSound()) sound->TurnSoundOnOff(true);
  engine().clock().SetTimeScale(1.0);
  if (PauseDialog) PauseDialog->SetActive(false);
}

// ---- leaving the level ----------------------------------------------------

void GamePlayHud::OnRestartPressed() {
  SendEvent("_Restart");
  if (RemoteSwitch("RestartButtonAd")) currentSceneChangeDetails::ShowAd = true;
  // Names the active scene as the target, so the loading scene brings the same one up again; the
  // stored level number is not changed.
  GoThroughLoading(engine().ActiveSceneName());
}

void GamePlayHud::OnHomePressed() {
  SendEvent("_BackToHome");
  if (RemoteSwitch("HomeButtonAd")) currentSceneChangeDetails::ShowAd = true;
  // Cleared explicitly, because the value outlives the scene and a last-level win may have left it
  // true.
  currentSceneChangeDetails::GotoModesFromGameplay = false;
  GoThroughLoading("MainMenu");
}

void GamePlayHud::OnNextPressed() {
  SendEvent("_Next");
  ProgressStore& store = engine().store();
  // Raises only the stored number, which the next HUD reads when it is created. This HUD keeps its
  // own selectedLevel, and the event above still carries the finished level.
  store.SetInt(keys::kSelectedLevel, keys::SaturatingAdd(store.GetInt(keys::kSelectedLevel, 0), 1));
  if (RemoteSwitch("NextLevelButtonAd")) currentSceneChangeDetails::ShowAd = true;
  GoThroughLoading("GamePlay 3-New");
}

void GamePlayHud::GoThroughLoading(std::string target) {
  // Every way out runs at full speed: the loading scene's wait is game time, and a trip
  // started while paused (Next after a paused win) would otherwise wait for hours.
  engine().clock().SetTimeScale(1.0);
  // The target has to be set before the load, since the loading scene takes its destination from
  // it.
  currentSceneChangeDetails::sceneName = std::move(target);
  engine().LoadScene("Loading");
}

// ---- small helpers --------------------------------------------------------

void GamePlayHud::PlayClickSound() {
  if (SoundManager) SoundManager->playEffectSound("buttonClick");
}

void GamePlayHud::EnableDisableBGMusic(bool /*state*/) {}

// Builds names such as "Mode_2_Level_4_Win", with the level counted from 0. Without a controller
// or its handler the event is dropped.
void GamePlayHud::SendEvent(std::string_view suffix) const {
  auto ad = AdController::instance;
  if (!ad || !ad->fbhandler) return;
  ad->fbhandler->CustomEvent("Mode_" + std::to_string(mode) + "_Level_" + std::to_string(selectedLevel) +
                             std::string(suffix));
}

// Gives null when the dialog or its sound component is absent, so callers test the result.
PausePanelSoundHandler* GamePlayHud::PauseSound() const {
  return PauseDialog ? PauseDialog->GetComponent<PausePanelSoundHandler>() : nullptr;
}

// Asks for activity in the hierarchy, so a dialog under a hidden parent does not count as shown.
bool GamePlayHud::PauseShown() const { return PauseDialog && PauseDialog->ActiveInHierarchy(); }

}  // namespace zorv
