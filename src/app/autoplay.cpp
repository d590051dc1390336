#include "app/autoplay.h"

#include <fmt/format.h>

#include <limits>

#include "app/session_state.h"
#include "flow/menu_controller.h"
#include "flow/progress_keys.h"
#include "gameplay/final_destination.h"
#include "gameplay/health_manager.h"
#include "gameplay/launcher_mechanics_handler.h"
#include "gameplay/mini_gun_fire_script_handler.h"
#include "platform/engine/engine.h"
#include "platform/kits/third_person_controller.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {
// A person does not press faster than this.
constexpr double kMenuActionInterval = 0.4;
constexpr double kRocketInterval = 2.0;
constexpr float kEngageRange = 25.0f;
constexpr float kRocketRange = 20.0f;
constexpr const char* kGameplayScene = "GamePlay 3-New";

bool Alive(const GameObject& enemy) {
  const auto* health = enemy.GetComponent<HealthManager>();
  return health && !health->isCallOnce && health->totalHealth > 0;
}
}  // namespace

Autoplay::Autoplay(Engine& engine) : engine_(engine) {
  listener_ = engine_.events().AddListener([this](const EngineEvent& e) {
    if (e.type == "level") {
      const auto* mode = e.Field("mode");
      const auto m = mode && std::holds_alternative<std::int64_t>(*mode) ? std::get<std::int64_t>(*mode) : 0;
      if (m < 1 || m > 3) return;
      lastMode_ = static_cast<int>(m);
      auto& tally = e.Text("result") == "win" ? stats_.won : stats_.failed;
      ++tally[static_cast<std::size_t>(m)];
    } else if (e.type == "death") {
      if (e.Text("name") == "Player") {
        ++stats_.deaths;
      } else {
        ++stats_.enemiesKilled;
      }
    }
  });
}

Autoplay::~Autoplay() { engine_.events().RemoveListener(listener_); }

void Autoplay::SetEnabled(bool on) {
  if (!on) StopFiring();
  if (on && !everEnabled_) coinsAtStart_ = engine_.store().GetInt(keys::kCoins);
  everEnabled_ = everEnabled_ || on;
  enabled_ = on;
}

bool Autoplay::Press(std::string_view op, std::string_view arg) {
  for (Button* button : PressableButtons(engine_)) {
    for (const auto& call : button->onClick.Calls()) {
      if (call.op == op && call.arg == arg) return button->Press();
    }
  }
  return false;
}

bool Autoplay::Shown(std::string_view name) const {
  const GameObject* o = engine_.FindObject(name, true);
  return o && o->ActiveInHierarchy();
}

void Autoplay::Tick() {
  if (!enabled_ || engine_.HasPendingLoad()) return;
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
  for (std::size_t i = 1; i < menu->vahiclePricesValue.size(); ++i) {
    int price = menu->vahiclePricesValue[i];
    if (store.GetInt(keys::Character(static_cast<int>(i))) != 1 && price <= coins &&
        (buy < 0 || price < menu->vahiclePricesValue[static_cast<std::size_t>(buy)]))
      buy = static_cast<int>(i);
  }

  if (Shown("ExitPanel") || Shown("settingPnl")) {
    Press("exitBtnAction");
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
  const GameObject* player = Player();
  if (!player) return nullptr;
  const Vec3 at = player->transform().Position();
  GameObject* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  int close = 0;
  for (GameObject* enemy : engine_.FindAllWithTag("Enemy")) {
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

void Autoplay::PlayLevel() {
  const double now = engine_.clock().RealTime();
  if (Shown("LevelComplete") || Shown("LevelFail") || Shown("PauseDialog")) {
    StopFiring();
    if (now < nextMenuAction_) return;
    nextMenuAction_ = now + kMenuActionInterval;
    if (Shown("PauseDialog")) {
      Press("OnResumePressed");
    } else if (Shown("LevelComplete")) {
      Press("OnNextPressed");
    } else {
      Press("OnRestartPressed");
    }
    return;
  }

  GameObject* player = engine_.FindWithTag("Player");
  if (!player) return;
  auto* controller = player->GetComponent<ThirdPersonController>();
  const auto* health = player->GetComponent<HealthManager>();
  if (!controller || (health && health->isDead)) {
    StopFiring();
    if (controller) controller->Stop();
    return;
  }
  const Vec3 at = player->transform().Position();

  // The nearest living enemy, and how many are close together.
  float nearestDistance = 0;
  int close = 0;
  GameObject* nearest = NearestEnemy(&nearestDistance, &close, kRocketRange);

  if (nearest && nearestDistance < kEngageRange) {
    controller->Stop();
    Vec3 target = nearest->transform().Position();
    target.y = at.y;
    player->transform().LookAt(target);
    if (!firing_) {
      firing_ = true;
      (void)SetFiring(true);
    }
    if (close >= 2 && now >= nextRocket_) {
      nextRocket_ = now + kRocketInterval;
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
    const GameObject* end = engine_.FindObject("LevelEnd");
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
    out += fmt::format("  mode {}: {} won, {} failed\n", mode, stats_.won[m], stats_.failed[m]);
  }
  const int coins = engine_.store().GetInt(keys::kCoins);
  out += fmt::format("  coins: {} ({:+} in this run)\n", coins, coins - coinsAtStart_);
  out += fmt::format("  enemies killed: {}\n", stats_.enemiesKilled);
  out += fmt::format("  deaths: {}\n", stats_.deaths);
  return out;
}

}  // namespace zorv
