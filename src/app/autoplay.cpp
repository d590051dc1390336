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

// The names the bot looks objects up by.
constexpr std::string_view kNames[] = {"ExitPanel",     "settingPnl",   "VahicleSelectPnl", "LevelSelectPnl",
                                       "EpisodeSelectionPanel", "mainPnl", "LevelComplete", "LevelFail",
                                       "PauseDialog",   "LevelEnd"};
}  // namespace

Autoplay::Autoplay(Engine& engine) : engine_(engine) {
  listener_ = engine_.events().AddListener([this](const EngineEvent& e) {
    if (e.type == "scene") {
      ++sceneLoads_;
    } else if (e.type == "level") {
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

GameObject* Autoplay::Named(std::string_view name, bool includeInactive) {
  if (namesSerial_ != engine_.TreeSerial()) {
    // One walk in the order of the engine's own name search, which skips whatever is being
    // destroyed together with everything under it.
    namesSerial_ = engine_.TreeSerial();
    for (auto& [key, list] : named_) list.clear();
    for (std::string_view n : kNames) (void)named_[n];
    std::vector<GameObject*> stack;
    auto visitScene = [&](const Scene& scene) {
      const auto& roots = scene.Roots();
      for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
      while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->DestroyRequested()) continue;
        if (auto found = named_.find(o->Name()); found != named_.end()) found->second.push_back(o);
        for (std::size_t i = o->ChildCount(); i > 0; --i) stack.push_back(o->Child(i - 1));
      }
    };
    for (const auto& scene : engine_.LoadedScenes()) visitScene(*scene);
    visitScene(engine_.PersistentScene());
  }
  auto it = named_.find(name);
  if (it == named_.end()) return includeInactive ? engine_.FindObject(name, true) : engine_.FindObject(name);
  for (GameObject* o : it->second)
    if (includeInactive || o->ActiveInHierarchy()) return o;
  return nullptr;
}

bool Autoplay::Shown(std::string_view name) {
  const GameObject* o = Named(name, true);
  return o && o->ActiveInHierarchy();
}

bool Autoplay::Alive(const GameObject& enemy) {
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
  if (!Press("fireButton_State", "Up"))
    if (auto* gun = engine_.FindObjectOfType<MiniGun_FireScript_Handler>()) gun->fireButton_State("Up");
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
  GameObject* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  int close = 0;
  for (GameObject* enemy : engine_.FindAllWithTag("Enemy")) {
    if (!Alive(*enemy)) continue;
    float d = Distance(enemy->transform().Position(), at);
    if (d < kRocketRange) ++close;
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = enemy;
    }
  }

  if (nearest && nearestDistance < kEngageRange) {
    controller->Stop();
    Vec3 target = nearest->transform().Position();
    target.y = at.y;
    player->transform().LookAt(target);
    if (!firing_) {
      firing_ = true;
      if (!Press("fireButton_State", "Down"))
        if (auto* gun = engine_.FindObjectOfType<MiniGun_FireScript_Handler>()) gun->fireButton_State("Down");
    }
    if (close >= 2 && now >= nextRocket_) {
      nextRocket_ = now + kRocketInterval;
      if (!Press("rocketLauncher_Clicked"))
        if (auto* launcher = engine_.FindObjectOfType<LauncherMechanics_Handler>()) launcher->rocketLauncher_Clicked();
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
    out += fmt::format("  mode {}: {} won, {} failed\n", mode, stats_.won[m], stats_.failed[m]);
  }
  out += fmt::format("  coins: {}\n", engine_.store().GetInt(keys::kCoins));
  out += fmt::format("  enemies killed: {}\n", stats_.enemiesKilled);
  out += fmt::format("  deaths: {}\n", stats_.deaths);
  return out;
}

}  // namespace zorv
