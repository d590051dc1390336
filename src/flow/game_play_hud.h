#pragma once
// The in-level HUD of the gameplay scene: pause and resume, the level-complete and fail
// panels, the win reward and its doubling for a rewarded ad, the free-play interstitial
// countdown, and the ways out of the level (restart, next, home) through the loading scene.
#include <string>
#include <string_view>

#include "ads/reward_receiver.h"
#include "flow/sound_manager.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/world/ui.h"

namespace zorv {

class PausePanelSoundHandler;

class GamePlayHud : public Component, public GameplayRewardReceiver {
 public:
  static constexpr int kWinReward = 1000;
  static constexpr int kLastLevelIndex = 9;           // the tenth level goes home instead of offering "next"
  static constexpr double kPausedTimeScale = 0.0001;  // not 0: game-time waits should stand almost still
  static constexpr double kFailPanelDelay = 2.0;
  static constexpr float kFreeplayAdInterval = 60.0f;

  Handle<GameObject> PauseDialog;
  Handle<GameObject> LevelComplete;
  Handle<GameObject> LevelFail;
  Handle<soundManager> SoundManager;  // the persistent audio manager, found when created
  int selectedLevel = 0;
  int unlockedLevel = 0;
  int mode = 1;
  bool Reward2x = false;  // a doubled-reward ad is pending
  Handle<GameObject> TwoXRewardButton;
  Handle<Text> LevelWinReward;
  Handle<GameObject> FreeplayTimereAd;
  bool AdtimerIsRunning = false;
  float timeToShowAd = kFreeplayAdInterval;
  int Adminutes = 0;
  int Adseconds = 0;
  Handle<Text> AdMinuteText;
  Handle<Text> AdSecondText;

  void ShowLevelCompleteDialog();
  void ShowFailedDialog();
  // Starts another fail wait on every call; the panel opens when it ends.
  void ShowDialog();

  void OnPausePressed();
  void OnResumePressed();
  void OnRestartPressed();
  void OnHomePressed();
  void OnNextPressed();

  void TwoXreward();
  void GiveRewardInGamePlayAfterAd(bool value) override;

  void PlayClickSound();
  void EnableDisableBGMusic(bool state);
  void UpdateTimeAdTimer(int min, int sec);

 private:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

  // A level ends once: the first of win or fail decides, later ends are dropped.
  enum class LevelEnd { None, Won, Failed };
  [[nodiscard]] bool EndLevel(LevelEnd end);
  void EndPause();

  Sequence LevelCompleteSequence();
  void ReportLevel(const char* result);  // "level" on the event bus, for the timeline
  Sequence FailSequence();
  void SendEvent(std::string_view suffix) const;
  [[nodiscard]] PausePanelSoundHandler* PauseSound() const;
  [[nodiscard]] bool PauseShown() const;
  void GoThroughLoading(std::string target);

  LevelEnd levelEnd_ = LevelEnd::None;
};

}  // namespace zorv
