#include "app/autoplay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

#include "ads/ad_controller.h"
#include "app/session_state.h"
#include "flow/menu_controller.h"
#include "flow/progress_keys.h"
#include "gameplay/final_destination.h"
#include "gameplay/health_manager.h"
#include "gameplay/launcher_mechanics_handler.h"
#include "gameplay/mini_gun_fire_script_handler.h"
#include "platform/engine/engine.h"
#include "platform/kits/third_person_controller.h"
#include "platform/kits/vehicle_controller.h"
#include "platform/kits/vehicle_enter_exit.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/progress_store.h"
#include "platform/world/pointer.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {
// A person does not press faster than this.
constexpr double kMenuActionInterval = 0.4;
constexpr float kEngageRange = 25.0f;
constexpr float kRocketRange = 20.0f;
constexpr const char* kGameplayScene = "GamePlay 3-New";

// What skill changes. A careless player notices an enemy late (walking on meanwhile), aims
// unsteadily and keeps the rockets for big groups or forgets them.
constexpr double kSlowestReaction = 1.5;  // seconds, at skill 0
constexpr float kWorstAimError = 8.0f;    // degrees either way, at skill 0
constexpr double kAimInterval = 0.25;     // seconds between corrections of the aim
constexpr float kLearnedPerFailure = 0.25f;
constexpr double kBlockedPatience = 1.0;  // seconds of fire into cover before moving

// The car by the road: the bot gets in when it passes near, drives a stretch and gets out.
constexpr float kCarDetour = 12.0f;
constexpr float kCarReach = 3.5f;
constexpr float kDriveDistance = 12.0f;

// A full-screen ad is closed as soon as it offers the close button; a rewarded one is watched.
constexpr double kCloseAdAfter = 3.0;   // real seconds on screen
constexpr double kWatchAdFor = 5.0;     // real seconds on screen
constexpr double kRewardPatience = 20;  // real seconds to wait for a rewarded request's outcome
constexpr double kBackFromAd = 3.0;     // real seconds after an ad before the next press
// The confirmation's yes.
constexpr const char* kAcceptReward = "ShowRewardedAdWithOrWithoutConfirmatation";
// What covers the screen before a full-screen ad: the bot waits, as a player must.
constexpr const char* kAdCountdowns[] = {"AdsCounterPanel", "RewardAdsCounter"};

int IntField(const EngineEvent& e, std::string_view name) {
  const auto* v = e.Field(name);
  return v && std::holds_alternative<std::int64_t>(*v) ? static_cast<int>(std::get<std::int64_t>(*v)) : -1;
}
// The names the bot looks objects up by, with those of the dialogs it answers.
std::vector<std::string_view> LookedUpNames() {
  std::vector<std::string_view> names = {
      "ExitPanel",     "settingPnl", "VahicleSelectPnl", "LevelSelectPnl", "EpisodeSelectionPanel", "mainPnl",
      "LevelComplete", "LevelFail",  "PauseDialog",      "LevelEnd",       "AdsCounterPanel",       "RewardAdsCounter"};
  for (std::string_view n : AdDialogBot::DialogNames()) names.push_back(n);
  return names;
}
}  // namespace

Autoplay::Autoplay(Engine& engine) : engine_(engine), names_(engine, LookedUpNames()) {
  listener_ = engine_.events().AddListener([this](const EngineEvent& e) {
    if (e.type == "scene") {
      ++sceneLoads_;
      if (e.Text("name") == kGameplayScene) {
        LevelStarted();
      } else {
        coinsAsked_ = false;
      }
    } else if (e.type == "level") {
      const int m = IntField(e, "mode");
      if (m < 1 || m > 3) return;
      lastMode_ = m;
      const bool win = e.Text("result") == "win";
      auto& tally = win ? stats_.won : stats_.failed;
      ++tally[static_cast<std::size_t>(m)];
      LevelTally& level = stats_.levels[{m, IntField(e, "index")}];
      ++(win ? level.won : level.failed);
      levelSkill_.reset();
      lastFailed_ = win ? std::pair{0, 0} : std::pair{m, IntField(e, "index")};
    } else if (e.type == "death") {
      if (e.Text("name") == "Player") {
        ++stats_.deaths;
      } else {
        ++stats_.enemiesKilled;
      }
    } else if (e.type == "reward") {
      rewardAskedAt_ = -1;
    }
  });
}

Autoplay::~Autoplay() { engine_.events().RemoveListener(listener_); }

void Autoplay::SetEnabled(bool on) {
  if (!on) {
    StopFiring();
    Release();
  }
  if (on && !everEnabled_) coinsAtStart_ = engine_.store().GetInt(keys::kCoins);
  // The bot is the one who closes or watches ads while it plays.
  if (auto* sandbox = AdsSdkSandbox::Of(engine_))
    sandbox->SetPlayerPolicy(on ? std::optional(AdPlayerPolicy{AdPlayerAction::Stay, 0}) : std::nullopt);
  everEnabled_ = everEnabled_ || on;
  enabled_ = on;
}

void Autoplay::SetSkill(float skill) {
  skill_ = std::clamp(skill, 0.0f, 1.0f);
  levelSkill_.reset();
}

void Autoplay::LevelStarted() {
  ProgressStore& store = engine_.store();
  level_ = {store.GetInt(keys::kMode, 1), store.GetInt(keys::kSelectedLevel, 0)};
  levelSkill_.reset();
  if (level_.first >= 1 && level_.first <= 3 && level_ == lastFailed_) {
    ++stats_.retried[static_cast<std::size_t>(level_.first)];
    ++stats_.levels[level_].retried;
  }
  lastFailed_ = {0, 0};
  doubleAsked_ = false;
  rewardAskedAt_ = -1;
  firing_ = false;
  held_.Reset();
  drive_ = Drive::NotYet;
  sightedAt_ = blockedSince_ = -1;
}

float Autoplay::LevelSkill() const {
  // Asked every frame of a level; it changes only with the skill, the level or a result.
  if (levelSkill_) return *levelSkill_;
  // Each failure teaches the level a little, so a hard level is won in the end.
  const auto it = stats_.levels.find(level_);
  const int failures = it == stats_.levels.end() ? 0 : it->second.failed;
  levelSkill_ = std::min(1.0f, skill_ + kLearnedPerFailure * static_cast<float>(failures));
  return *levelSkill_;
}

bool Autoplay::Press(std::string_view op, std::string_view arg) {
  for (Button* button : PressableButtons(engine_)) {
    for (const auto& call : button->onClick.Calls()) {
      if (call.op == op && call.arg == arg) return button->Press();
    }
  }
  return false;
}

bool Autoplay::Hold(std::string_view op, std::string_view arg) {
  Release();
  for (Button* button : PressableButtons(engine_)) {
    if (!button->onClick.Has(std::string(op), std::string(arg))) continue;
    held_ = button->gameObject().GetHandle();
    (void)PointerEvents::SendPointerDown(button->gameObject());
    return true;
  }
  return false;
}

void Autoplay::Release() {
  GameObject* button = held_.Get();
  held_.Reset();
  if (!button) return;
  (void)PointerEvents::SendPointerUp(*button);
  if (auto* b = button->GetComponent<Button>(); b && b->Pressable()) (void)b->Press();
}

GameObject* Autoplay::Named(std::string_view name, bool includeInactive) const {
  return names_.Find(name, includeInactive);
}

bool Autoplay::Shown(std::string_view name) const { return names_.Shown(name); }

bool Autoplay::Alive(const GameObject& enemy) const {
  if (knownScene_ != sceneLoads_) {
    knownScene_ = sceneLoads_;
    health_.clear();
  }
  KnownHealth& known = health_[&enemy];
  // A kept entry is this very enemy while its handle lives; its health component is still the
  // one a lookup would find unless it is being removed.
  if (known.enemy.Get() != &enemy || !known.health || known.health->DestroyRequested()) {
    known.enemy = enemy.GetHandle();
    auto* health = enemy.GetComponent<HealthManager>();
    known.health = health ? health->HandleAs<HealthManager>() : Handle<HealthManager>();
  }
  const HealthManager* health = known.health.Get();
  return health && !health->isCallOnce && health->totalHealth > 0;
}

bool Autoplay::PlayAd() {
  const double now = engine_.clock().RealTime();
  auto* sandbox = AdsSdkSandbox::Of(engine_);
  if (auto shown = sandbox ? sandbox->OnScreen() : std::nullopt) {
    StopFiring();
    Release();
    if (auto* controller = Player() ? Player()->GetComponent<ThirdPersonController>() : nullptr) controller->Stop();
    // An app-open ad earns nothing: it is closed like an interstitial.
    const bool rewarded =
        shown->format == AdsSdkFormat::Rewarded || shown->format == AdsSdkFormat::RewardedInterstitial;
    if (now - shown->since >= (rewarded ? kWatchAdFor : kCloseAdAfter)) {
      (void)(rewarded ? sandbox->WatchShownAd() : sandbox->CloseShownAd());
    }
    adSeenAt_ = now;
    return true;
  }
  // Back from an ad, a person takes a moment (the game reloads the ad meanwhile).
  if (adSeenAt_ >= 0 && now - adSeenAt_ < kBackFromAd) return true;
  for (const char* countdown : kAdCountdowns)
    if (Shown(countdown)) return true;
  if (rewardAskedAt_ < 0) return false;
  if (now - rewardAskedAt_ > kRewardPatience) {
    rewardAskedAt_ = -1;  // no outcome came: play on
    return false;
  }
  if (now >= nextMenuAction_ && Press(kAcceptReward, "false")) nextMenuAction_ = now + kMenuActionInterval;
  return true;
}

namespace {

// A player's finger cannot reach a reward button under a full-screen promotion.
bool PromotionOpen() {
  const AdController* ad = AdController::instance.Get();
  return ad != nullptr && ad->crossPromoManager && ad->crossPromoManager->CrossPromotionOpen();
}

}  // namespace

bool Autoplay::AskReward(std::string_view op) {
  // Without an ad controller the buttons do nothing and no outcome would come.
  if (!AdController::instance || PromotionOpen() || !Press(op)) return false;
  rewardAskedAt_ = engine_.clock().RealTime();
  return true;
}

void Autoplay::Tick() {
  if (!enabled_ || engine_.HasPendingLoad()) return;
  if (dialogs_.Tick()) return;
  if (PlayAd()) return;
  const std::string scene = engine_.ActiveSceneName();
  if (scene == "MainMenu") {
    PlayMenu();
  } else if (scene == kGameplayScene) {
    PlayLevel();
  }
}

void Autoplay::PlayMenu() {
  const double now = engine_.clock().RealTime();
  if (now < nextMenuAction_) return;
  auto* menu = engine_.FindObjectOfType<MenuController>();
  if (!menu) return;
  nextMenuAction_ = now + kMenuActionInterval;
  ProgressStore& store = engine_.store();
  const int coins = store.GetInt(keys::kCoins);

  // The cheapest character not owned yet that the coins cover.
  int buy = -1;
  bool unowned = false;
  for (std::size_t i = 1; i < menu->vahiclePricesValue.size(); ++i) {
    int price = menu->vahiclePricesValue[i];
    const bool owned = store.GetInt(keys::Character(static_cast<int>(i))) == 1;
    unowned = unowned || !owned;
    if (!owned && price <= coins && (buy < 0 || price < menu->vahiclePricesValue[static_cast<std::size_t>(buy)]))
      buy = static_cast<int>(i);
  }

  if (Shown("ExitPanel") || Shown("settingPnl")) {
    Press("exitBtnAction");
  } else if (!coinsAsked_ && unowned && buy < 0) {
    // Coins towards the next character, once a visit of the menu.
    coinsAsked_ = true;
    (void)AskReward("WatchVideoForCoins");
  } else if (Shown("VahicleSelectPnl")) {
    if (buy < 0) {
      // Show an owned character (the selected one) and pick it.
      if (menu->vahicleIndx != store.GetInt(keys::kSelectedPlayer)) {
        Press("NextCharacter");
      } else {
        Press("selectVahicleBtn");
      }
    } else if (menu->vahicleIndx != buy) {
      Press("NextCharacter");
    } else {
      Press("buyVahicleBtn");
    }
  } else if (Shown("LevelSelectPnl")) {
    int mode = store.GetInt(keys::kMode, 1);
    int current = store.GetInt(keys::ClearLevelsMode(mode));
    Press("selectLevelBtn", std::to_string(current));
  } else if (Shown("EpisodeSelectionPanel")) {
    // Back to the main panel to shop first; then alternate the story and free play.
    bool freePlayOpen = store.GetInt(keys::kMode02Unlocked) == 1;
    if (buy >= 0) {
      Press("exitBtnAction");
    } else if (freePlayOpen && lastMode_ != 2) {
      Press("GoToGamePlayForFreeMode");
    } else {
      Press("gotoLevelSelection", "1");
    }
  } else if (Shown("mainPnl")) {
    if (buy >= 0 && Press("VahicleSelectPnl.SetActive", "true")) return;
    Press("gotoVahicleSelection");
  }
}

void Autoplay::StopFiring() {
  if (!firing_) return;
  firing_ = false;
  (void)SetFiring(false);
}

bool Autoplay::SetFiring(bool on) {
  const char* state = on ? "Down" : "Up";
  if (Press("fireButton_State", state)) return true;
  auto* gun = engine_.FindObjectOfType<MiniGun_FireScript_Handler>();
  if (gun) gun->fireButton_State(state);
  return gun != nullptr;
}

bool Autoplay::FireRocket() {
  if (Press("rocketLauncher_Clicked")) return true;
  auto* launcher = engine_.FindObjectOfType<LauncherMechanics_Handler>();
  if (launcher) launcher->rocketLauncher_Clicked();
  return launcher != nullptr;
}

bool Autoplay::SetVehicle(bool enter) { return Press(enter ? "Enter" : "Exit"); }

GameObject* Autoplay::Player() const { return engine_.FindWithTag("Player"); }

GameObject* Autoplay::NearestEnemy(float* distance, int* within, float range) const {
  return NearestEnemy(Player(), distance, within, range);
}

GameObject* Autoplay::NearestEnemy(const GameObject* player, float* distance, int* within, float range) const {
  if (!player) return nullptr;
  const Vec3 at = player->transform().Position();
  GameObject* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  int close = 0;
  engine_.FindAllWithTag("Enemy", enemies_);
  for (GameObject* enemy : enemies_) {
    if (!Alive(*enemy)) continue;
    float d = Distance(enemy->transform().Position(), at);
    if (d < range) ++close;
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = enemy;
    }
  }
  if (distance) *distance = nearestDistance;
  if (within) *within = close;
  return nearest;
}

// Gets into the car by the road when passing near it, drives a stretch on the gas pedal,
// brakes and gets out. True while the car has the bot's attention.
bool Autoplay::PlayCar(GameObject* player) {
  if (drive_ == Drive::Done) return false;
  GameObject* car = engine_.FindWithTag("PlayerCar");
  auto* doors = car ? car->GetComponent<VehicleEnterExit>() : nullptr;
  auto* wheels = doors ? doors->Vehicle() : nullptr;
  if (!doors || !wheels) return false;

  if (!doors->IsDriving()) {
    if (drive_ != Drive::NotYet) {  // got out
      drive_ = Drive::Done;
      return false;
    }
    auto* controller = player ? player->GetComponent<ThirdPersonController>() : nullptr;
    if (!controller) return false;
    const float d = Distance(player->transform().Position(), car->transform().Position());
    if (d > kCarDetour) return false;
    if (d > kCarReach) {
      controller->MoveTowards(car->transform().Position());
      return true;
    }
    controller->Stop();
    StopFiring();
    if (!Press("Enter")) {
      drive_ = Drive::Done;  // no way in: walk on
      return false;
    }
    drive_ = Drive::Driving;
    driveFrom_ = car->transform().Position();
    return true;
  }

  switch (drive_) {
    case Drive::NotYet:  // put in the car by someone else
      drive_ = Drive::Driving;
      driveFrom_ = car->transform().Position();
      [[fallthrough]];
    case Drive::Driving:
      if (Distance(car->transform().Position(), driveFrom_) < kDriveDistance) {
        if (!held_ && !Hold("SetInput", "1,0")) drive_ = Drive::Braking;
        return true;
      }
      Release();
      drive_ = Drive::Braking;
      [[fallthrough]];
    case Drive::Braking:
      if (!doors->CanEnterOrExit()) {
        if (!held_) (void)Hold("SetInput", "0,1");
        return true;
      }
      Release();
      if (Press("Exit")) drive_ = Drive::Done;
      return true;
    case Drive::Done: break;
  }
  return false;
}

void Autoplay::PlayLevel() {
  const double now = engine_.clock().RealTime();
  if (Shown("LevelComplete") || Shown("LevelFail") || Shown("PauseDialog")) {
    StopFiring();
    Release();
    if (now < nextMenuAction_) return;
    nextMenuAction_ = now + kMenuActionInterval;
    if (Shown("PauseDialog")) {
      Press("OnResumePressed");
    } else if (Shown("LevelComplete")) {
      if (!doubleAsked_) {
        if (PromotionOpen()) return;  // asked once the promotion has been closed
        doubleAsked_ = true;
        if (AskReward("TwoXreward")) return;
      }
      Press("OnNextPressed");
    } else {
      Press("OnRestartPressed");
    }
    return;
  }

  GameObject* player = engine_.FindWithTag("Player");
  if (PlayCar(player) || !player) return;
  auto* controller = player->GetComponent<ThirdPersonController>();
  const auto* health = player->GetComponent<HealthManager>();
  if (!controller || (health && health->isDead)) {
    StopFiring();
    if (controller) controller->Stop();
    return;
  }
  const Vec3 at = player->transform().Position();
  const float skill = LevelSkill();

  // The nearest living enemy, and how many are close together.
  float nearestDistance = 0;
  int close = 0;
  GameObject* nearest = NearestEnemy(player, &nearestDistance, &close, kRocketRange);

  const bool inReach = nearest && nearestDistance < kEngageRange;
  if (!inReach) sightedAt_ = blockedSince_ = -1;
  if (inReach && sightedAt_ < 0) sightedAt_ = now;
  if (inReach && now - sightedAt_ >= kSlowestReaction * static_cast<double>(1.0f - skill)) {
    // Something (a car, a crate) between the gun and the enemy: walk at the enemy until the
    // line is clear, as anyone would rather than stand behind it.
    const auto* minigun = engine_.FindObjectOfType<MiniGun_FireScript_Handler>();
    const bool blocked = minigun && minigun->hit.gameObject && !minigun->hit.CompareTag("Enemy");
    if (!blocked) blockedSince_ = -1;
    if (blocked && blockedSince_ < 0) blockedSince_ = now;
    if (blocked && now - blockedSince_ > kBlockedPatience) {
      controller->MoveTowards(nearest->transform().Position());
    } else {
      controller->Stop();
    }
    if (now >= nextAimChange_) {
      nextAimChange_ = now + kAimInterval;
      aimError_ = random_.Range(-1.0f, 1.0f) * kWorstAimError * (1.0f - skill);
    }
    Vec3 toTarget = nearest->transform().Position() - at;
    toTarget.y = 0;
    player->transform().LookAt(at + Quat::AngleAxis(aimError_, Vec3::Up()) * toTarget);
    if (!firing_) {
      firing_ = true;
      (void)SetFiring(true);
    }
    // Rockets into pairs at their best, into bigger groups and less often half-way, never at
    // the bottom.
    const int group = skill >= 0.75f ? 2 : 3;
    const double interval = skill >= 0.75f ? 2.0 : 4.0;
    if (skill >= 0.25f && close >= group && now >= nextRocket_) {
      nextRocket_ = now + interval;
      (void)FireRocket();
    }
    return;
  }
  StopFiring();

  // Walk to the nearest live route marker, or to the end when the route is done.
  const GameObject* goal = nullptr;
  float best = std::numeric_limits<float>::max();
  for (FinalDestination* marker : engine_.FindObjectsOfType<FinalDestination>()) {
    float d = Distance(marker->transform().Position(), at);
    if (d < best) {
      best = d;
      goal = &marker->gameObject();
    }
  }
  if (!goal) {
    const GameObject* end = Named("LevelEnd", false);
    if (end && end->ActiveInHierarchy()) goal = end;
  }
  if (goal) {
    controller->MoveTowards(goal->transform().Position());
  } else {
    controller->Stop();
  }
}

std::string Autoplay::Summary() const {
  std::string out = "Autoplay:\n";
  for (int mode = 1; mode <= 3; ++mode) {
    auto m = static_cast<std::size_t>(mode);
    if (stats_.won[m] == 0 && stats_.failed[m] == 0) continue;
    out += fmt::format("  mode {}: {} won, {} failed, {} retried\n", mode, stats_.won[m], stats_.failed[m],
                       stats_.retried[m]);
    for (const auto& [key, tally] : stats_.levels) {
      if (key.first != mode) continue;
      out += fmt::format("    level {}: {} won, {} failed, {} retried\n", key.second + 1, tally.won, tally.failed,
                         tally.retried);
    }
  }
  const int coins = engine_.store().GetInt(keys::kCoins);
  out += fmt::format("  coins: {} ({:+} in this run)\n", coins, coins - coinsAtStart_);
  out += fmt::format("  enemies killed: {}\n", stats_.enemiesKilled);
  out += fmt::format("  deaths: {}\n", stats_.deaths);
  return out;
}

}  // namespace zorv
