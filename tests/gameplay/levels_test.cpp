/*
 * Loads the real levels of both modes through the game fixture and checks their content, either by
 * inspecting a scene just after it starts or by letting a scripted player finish it. Play picks a
 * level through the progress store and starts the gameplay scene. PlayThrough then repeats one
 * cycle: look for a coin gain or a death, let Steer choose the next action, run a frame and call
 * the test's observer. Tests that need a moment during play watch for it in that observer. Logged
 * errors gather in the fixture across levels, so loops that check them clear the list before
 * moving on.
 */
#include "content/levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "flow/current_scene_change_details.h"
#include "flow/level_fail.h"
#include "flow/level_loader.h"
#include "flow/player_position_manager.h"
#include "flow/progress_keys.h"
#include "game_fixture.h"
#include "gameplay/bright_up.h"
#include "gameplay/car_exit_helper.h"
#include "gameplay/cut_scene_collision.h"
#include "gameplay/disable_me.h"
#include "gameplay/disable_object.h"
#include "gameplay/door_animations.h"
#include "gameplay/enemy_shooting_ai.h"
#include "gameplay/fight_tutorial.h"
#include "gameplay/final_destination.h"
#include "gameplay/fpscs.h"
#include "gameplay/fuel_meter_game.h"
#include "gameplay/health_manager.h"
#include "gameplay/hide_object.h"
#include "gameplay/hit_particles_enabler.h"
#include "gameplay/homing_missile_launcher.h"
#include "gameplay/launcher_mechanics_handler.h"
#include "gameplay/level_handler.h"
#include "gameplay/map_point.h"
#include "gameplay/mid_point.h"
#include "gameplay/mini_gun_fire_script_handler.h"
#include "gameplay/minmap.h"
#include "gameplay/move_towards.h"
#include "gameplay/obj_set_active_false.h"
#include "gameplay/on_click_hold_button.h"
#include "gameplay/open_door.h"
#include "gameplay/respawn.h"
#include "gameplay/rocket_damage_area_handler.h"
#include "gameplay/shake_camera.h"
#include "gameplay/shell_remover_handler.h"
#include "gameplay/test.h"
#include "gameplay/test_script.h"
#include "gameplay/trail_effect_manager.h"
#include "gameplay/tutorial_show_enabler.h"
#include "gameplay/typewriter.h"
#include "gameplay/webcontroller.h"
#include "gameplay/woman_falling.h"
#include "platform/kits/enemy_ai_controller.h"
#include "platform/kits/third_person_controller.h"
#include "platform/kits/vehicle_enter_exit.h"
#include "platform/services/progress_store.h"
#include "platform/world/animation.h"
#include "platform/world/animator.h"
#include "platform/world/collider.h"
#include "platform/world/rigidbody.h"
#include "platform/world/ui.h"

namespace zorv::testing {
namespace {

constexpr const char* kGamePlay = "GamePlay 3-New";
// Within this distance the scripted player stops walking and fires. Rockets count enemies over the
// shorter range below, so a group at 22 units draws bullets but no rocket.
constexpr float kEngageRange = 25.0f;
constexpr float kRocketRange = 20.0f;

// Modes count from 1 and indices from 0, so {2, 3} is the fourth level of mode 2.
struct LevelId {
  int mode;
  int index;
};

// Within each mode the index rises, and the difficulty check relies on that when it compares
// neighbours.
std::vector<LevelId> AllLevels() {
  std::vector<LevelId> out;
  for (int mode = 1; mode <= 2; ++mode)
    for (int index = 0; index < 10; ++index) out.push_back({mode, index});
  return out;
}

std::string Name(const LevelId& l) {
  return "mode " + std::to_string(l.mode) + " level " + std::to_string(l.index + 1);
}

// An enemy without a HealthManager counts as not alive, and so does one at zero health whose death
// has not been flagged yet. Steer therefore stops aiming at it.
bool Alive(const GameObject& enemy) {
  const auto* health = enemy.GetComponent<HealthManager>();
  return health && !health->isCallOnce && health->totalHealth > 0;
}

class LevelsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    RegisterLevels(engine);  // the real levels in place of the placeholders
    // Static state, so a value left by an earlier test would carry over into this one.
    currentSceneChangeDetails::firstOpen = false;
    // Listening starts last, so errors logged earlier in the setup are not charged to a level.
    errorCapture.Listen(engine.log());
  }

  // Both keys must be written before the scene starts. Coins are not reset here, which is why
  // tests compare with the count taken beforehand.
  void Play(const LevelId& level) {
    engine.store().SetInt(keys::kMode, level.mode);
    engine.store().SetInt(keys::kSelectedLevel, level.index);
    Start(kGamePlay);
  }

  // Found by tag, so null is a normal answer, for example while the character sits in a car.
  [[nodiscard]] GameObject* Player() const { return engine.FindWithTag("Player"); }
  // A missing object gives the same false as a hidden one, so a false result says little unless
  // the same name is also seen to be shown.
  [[nodiscard]] bool Shown(std::string_view name) const {
    const GameObject* o = engine.FindObject(name, true);
    return o && o->ActiveInHierarchy();
  }
  [[nodiscard]] int Coins() { return engine.store().GetInt(keys::kCoins); }

  // Presses the pressable button whose click list runs op(arg), as a player would.
  bool Press(std::string_view op, std::string_view arg = {}) {
    // Returns straight after the press, so the loops do not go on over lists that the click itself
    // may have changed. A match that cannot be pressed is passed over for a later one.
    for (Button* b : engine.FindObjectsOfType<Button>())
      for (const auto& call : b->onClick.Calls())
        if (b->Pressable() && call.op == op && call.arg == arg) return b->Press();
    return false;
  }

  // Plays the level as a person would: walks to the live route marker (the end once the route
  // is done), faces the nearest living enemy in reach and holds the trigger, and sends a rocket
  // into groups. Returns the game time the win took, or a negative number.
  double PlayThrough(double limitSeconds, const std::function<void()>& eachFrame = {}) {
    // A win is recognised by the coin count rising above its value here, so nothing else may pay
    // coins during the run.
    const int coins = Coins();
    const double start = engine.clock().Time();
    // Remembers between frames whether the trigger is held, so that Steer presses and releases
    // once instead of in each frame.
    bool firing = false;
    double nextRocket = 0;
    while (engine.clock().Time() - start < limitSeconds) {
      if (Coins() > coins) return engine.clock().Time() - start;
      GameObject* player = Player();
      auto* health = player ? player->GetComponent<HealthManager>() : nullptr;
      if (health && health->isDead) return -1;
      // Without a player object the frames still run, so the level can go on by itself until the
      // limit.
      if (player) Steer(*player, firing, nextRocket);
      engine.RunFrame();
      // Called after the frame, so an observer sees the state that the frame left behind,
      // including the frame that wins.
      if (eachFrame) eachFrame();
    }
    return -1;
  }

  // Makes one decision per frame: fight if a living enemy is within reach, otherwise walk. The
  // trigger state and the time of the next rocket belong to PlayThrough and are updated through
  // the references.
  void Steer(GameObject& player, bool& firing, double& nextRocket) {
    auto* controller = player.GetComponent<ThirdPersonController>();
    if (!controller) return;
    const Vec3 at = player.transform().Position();
    GameObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    int close = 0;
    for (GameObject* enemy : engine.FindAllWithTag("Enemy")) {
      if (!Alive(*enemy)) continue;
      const float d = Distance(enemy->transform().Position(), at);
      // Counts the whole group in the same pass that finds the nearest enemy; a rocket needs at
      // least two.
      if (d < kRocketRange) ++close;
      if (d < best) {
        best = d;
        nearest = enemy;
      }
    }
    if (nearest && best < kEngageRange) {
      controller->Stop();
      Vec3 aim = nearest->transform().Position();
      // Aims at the player's own height, so the body turns without tilting up or down.
      aim.y = at.y;
      player.transform().LookAt(aim);
      // If the button cannot be pressed, `firing` stays false and the press is tried again in the
      // next frame.
      if (!firing) firing = Press("fireButton_State", "Down");
      // The press comes last in the condition, so the button is touched only when a group is close
      // and the wait is over. The two second wait starts only after a press that worked.
      if (close >= 2 && engine.clock().Time() >= nextRocket && Press("rocketLauncher_Clicked"))
        nextRocket = engine.clock().Time() + 2.0;
      return;
    }
    // Stays true when the release fails, so the trigger is not forgotten in the held state.
    if (firing) firing = !Press("fireButton_State", "Up");
    const GameObject* goal = nullptr;
    // Still holds the distance to an enemy, so it must be reset before it serves for markers. With
    // the nearest enemy at 40, a marker at 60 would otherwise be ignored.
    best = std::numeric_limits<float>::max();
    for (FinalDestination* marker : engine.FindObjectsOfType<FinalDestination>()) {
      const float d = Distance(marker->transform().Position(), at);
      if (d < best) {
        best = d;
        goal = &marker->gameObject();
      }
    }
    // With no marker left the route is done and the end pad becomes the goal.
    if (!goal) goal = engine.FindObject("LevelEnd");
    if (goal) {
      controller->MoveTowards(goal->transform().Position());
    } else {
      controller->Stop();
    }
  }

  testing_support::LogCapture errorCapture{testing_support::LogCapture::Keep::Errors};
  std::vector<std::string>& errors = errorCapture.lines;
};

// Follows a route marker to marker from `from` and names where its last stretch leads: the
// end pad (when it wins the level) or whatever else the route hands over to.
std::string RouteEnd(GameObject* from) {
  GameObject* at = from;
  // The cap stops a route that loops back on itself, which then ends as "no end".
  for (int steps = 0; at && steps < 50; ++steps) {
    auto* marker = at->GetComponent<FinalDestination>();
    if (!marker) {
      auto* end = at->GetComponent<DisableObject>();
      // Reaching the pad is not enough: its trigger event has to hold a LevelComplete call without
      // an argument, or the level could not be won.
      if (at->Name() == "LevelEnd" && !(end && end->TriggerEnteredEvent.Has("LevelComplete", "")))
        return "LevelEnd that wins nothing";
      return at->Name();
    }
    GameObject* next = marker->NextPath.Get();
    if (!next) return at->Name() + " leads nowhere";
    // A successor that is already active would put two markers on show at once.
    if (next->ActiveSelf()) return next->Name() + " shown before its turn";
    at = next;
  }
  return "no end";
}

TEST_F(LevelsTest, EveryLevelLoadsCleanlyWithAPlayerARouteToTheEndAndHarderEnemies) {
  // Three slots, so that modes 1 and 2 index directly; slot 0 stays empty.
  std::vector<int> counts[3];
  std::vector<float> health[3];
  for (const LevelId& level : AllLevels()) {
    SCOPED_TRACE(Name(level));
    Play(level);
    // Gives the markers the frame in which they hide the rest of the route, so that the count of
    // one below can hold.
    engine.RunFrame();
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Cleared so that an error in this level is not reported again under the next one.
    errors.clear();

    GameObject* player = Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Name(), "Player");
    auto* controller = player->GetComponent<ThirdPersonController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_FLOAT_EQ(controller->walkSpeed, 6.0f);
    auto* hp = player->GetComponent<HealthManager>();
    ASSERT_NE(hp, nullptr);
    EXPECT_TRUE(hp->isPlayer);

    // One marker shows at a time, the first one now.
    auto live = engine.FindObjectsOfType<FinalDestination>();
    ASSERT_EQ(live.size(), 1u);
    if (level.mode == 1) {
      EXPECT_EQ(RouteEnd(&live.front()->gameObject()), "LevelEnd");
    } else {
      // Free play: the road leads into the arena, and the way on starts hidden behind it.
      EXPECT_EQ(RouteEnd(&live.front()->gameObject()), "Arena");
      GameObject* exit = engine.FindObject("ArenaExit", true);
      ASSERT_NE(exit, nullptr);
      EXPECT_FALSE(exit->ActiveSelf());
      EXPECT_EQ(RouteEnd(exit), "LevelEnd");
    }

    // Free play's enemies wait, hidden, for their wave.
    std::vector<EnemyShooting_AI*> shooters = engine.FindObjectsOfType<EnemyShooting_AI>(true);
    ASSERT_FALSE(shooters.empty());
    counts[level.mode].push_back(static_cast<int>(shooters.size()));
    // The first shooter stands for the level's enemy health.
    health[level.mode].push_back(shooters.front()->GetComponent<HealthManager>()->totalHealth);
    // Nobody shoots a player who has not moved yet.
    for (EnemyShooting_AI* shooter : engine.FindObjectsOfType<EnemyShooting_AI>())
      EXPECT_GT(Distance(shooter->transform().Position(), player->transform().Position()),
                EnemyShooting_AI::kDetectionRange + 3.0f)
          << shooter->gameObject().Name();
  }
  for (int mode = 1; mode <= 2; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    // Enemy counts may repeat from one level to the next, but health must rise strictly. The check
    // after the loop rules out a mode whose count never grows.
    for (std::size_t i = 1; i < counts[mode].size(); ++i) {
      EXPECT_GE(counts[mode][i], counts[mode][i - 1]) << "level " << i + 1;
      EXPECT_GT(health[mode][i], health[mode][i - 1]) << "level " << i + 1;
    }
    EXPECT_GT(counts[mode].back(), counts[mode].front());
  }
}

// Saved progress and the level data of other builds name levels by these paths.
TEST_F(LevelsTest, LevelResourcesKeepTheirPathsModeZeroNumberSlashLevelZeroNumber) {
  // Written out rather than built, so a change to the path rule cannot alter both sides. The zero
  // is a fixed prefix, not padding: index 9 gives "level010".
  const char* const paths[2][10] = {
      {"Mode01/level01", "Mode01/level02", "Mode01/level03", "Mode01/level04", "Mode01/level05", "Mode01/level06",
       "Mode01/level07", "Mode01/level08", "Mode01/level09", "Mode01/level010"},
      {"Mode02/level01", "Mode02/level02", "Mode02/level03", "Mode02/level04", "Mode02/level05", "Mode02/level06",
       "Mode02/level07", "Mode02/level08", "Mode02/level09", "Mode02/level010"},
  };
  for (const LevelId& level : AllLevels()) {
    const char* path = paths[level.mode - 1][level.index];
    SCOPED_TRACE(path);
    EXPECT_EQ(LevelLoader::LevelResource(level.mode, level.index), path);
    EXPECT_TRUE(engine.resources().Exists(path));
  }
}

TEST_F(LevelsTest, FreePlayArenaSendsItsWavesOneAfterTheOtherThenShowsTheWayOut) {
  Play({2, 3});  // three waves of two
  ASSERT_NE(engine.FindObject("ArenaExit", true), nullptr);
  // A handle rather than a pointer, because the observer keeps asking after the exit and tests it
  // before each use.
  const Handle<GameObject> exit = engine.FindObject("ArenaExit", true)->GetHandle();
  int waves = 0;
  int lastAlive = 0;
  int mostAlive = 0;
  bool exitBeforeClear = false;
  const double won = PlayThrough(60, [&] {
    int alive = 0;
    for (GameObject* enemy : engine.FindAllWithTag("Enemy"))
      if (Alive(*enemy)) ++alive;
    // A wave starts when the count leaves zero: 0, 2, 1, 0, 2 makes two waves. Reinforcements that
    // arrive while an enemy still lives would not add one.
    if (lastAlive == 0 && alive > 0) ++waves;
    mostAlive = std::max(mostAlive, alive);
    // The exit is early if an enemy still lives or fewer than three waves have come, which also
    // covers the quiet gap between waves.
    if (exit && exit->ActiveSelf() && (alive > 0 || waves < 3)) exitBeforeClear = true;
    lastAlive = alive;
  });
  EXPECT_GT(won, 0);
  EXPECT_EQ(waves, 3);
  // Two at once is a single wave's size, so waves do not overlap.
  EXPECT_EQ(mostAlive, 2);
  EXPECT_FALSE(exitBeforeClear);
}

// Ten arenas, not one with numbers changed: each has its own road, start spot, cover and
// directions the waves come from, and the later ones give less cover at the gate.
TEST_F(LevelsTest, FreePlayArenasDifferInLayoutCoverAndStartSpot) {
  // Turns a position into text rounded to tenths, without its height: (1.23, 5, -4) becomes
  // "12,-40". Tiny float differences then do not make two places look distinct.
  auto key = [](const Vec3& v) {
    return std::to_string(std::lround(v.x * 10)) + "," + std::to_string(std::lround(v.z * 10));
  };
  // Sets drop duplicates, so a size of ten after ten arenas means that no two were alike.
  std::set<std::string> starts, roads, covers, waves;
  // Starts at the maximum so that the first arena passes; from then on the cover near the gate may
  // stay equal or shrink.
  int lastGateCover = std::numeric_limits<int>::max();
  for (int index = 0; index < 10; ++index) {
    SCOPED_TRACE("arena " + std::to_string(index + 1));
    Play({2, index});
    engine.RunFrames(2);
    ASSERT_NE(Player(), nullptr);
    starts.insert(key(Player()->transform().Position()));
    GameObject* gate = engine.FindObject("ArenaGate", true);
    GameObject* exit = engine.FindObject("ArenaExit", true);
    ASSERT_TRUE(gate && exit);
    const Vec3 gateAt = gate->transform().Position();
    roads.insert(key(gateAt) + " " + key(exit->transform().Position()));

    // Cover is solid: crates whose colliders stop lines, the layout's alone kept.
    std::string cover;
    int gateCover = 0;
    for (BoxCollider* box : engine.FindObjectsOfType<BoxCollider>()) {
      // Triggers stop nothing, so only solid colliders on objects named as crates count as cover.
      if (box->isTrigger || box->gameObject().Name().find("Crate") == std::string::npos) continue;
      cover += key(box->transform().Position()) + " ";
      if (Distance(box->transform().Position(), gateAt) < 10.0f) ++gateCover;
    }
    EXPECT_GT(gateCover, 0);
    EXPECT_LE(gateCover, lastGateCover);
    lastGateCover = gateCover;
    covers.insert(cover);

    GameObject* first = engine.FindObject("Wave01Enemy01", true);
    ASSERT_NE(first, nullptr);
    // Taken relative to the gate, so the same wave pattern moved to another place counts as the
    // same one.
    waves.insert(key(first->transform().Position() - gateAt));
  }
  EXPECT_EQ(starts.size(), 10u);
  EXPECT_EQ(roads.size(), 10u);
  EXPECT_EQ(covers.size(), 10u);
  // Arenas may share a wave direction, so fewer than ten are enough here.
  EXPECT_GE(waves.size(), 6u);
}

// A crate between the gate and an enemy takes that enemy's fire; the minigun fires over it.
TEST_F(LevelsTest, ACrateAtTheArenaGateShieldsThePlayerButNotTheEnemy) {
  Play({2, 0});
  engine.RunFrames(2);
  GameObject* player = Player();
  ASSERT_NE(player, nullptr);
  GameObject* crate = engine.FindObject("Crate01");
  GameObject* gate = engine.FindObject("ArenaGate", true);
  ASSERT_TRUE(crate && gate);
  // The player at the gate, an enemy beyond the crate on the same line.
  const Vec3 gateAt = gate->transform().Position();
  Vec3 away = crate->transform().Position() - gateAt;
  // Flattened before it is normalised, so the 17 units are measured along the ground.
  away.y = 0;
  player->transform().SetPosition(gateAt);
  GameObject& shooter = engine.CreateObject("Shooter");
  shooter.SetTag("Enemy");
  shooter.transform().SetPosition(gateAt + away.Normalized() * 17.0f);
  GameObject& origin = engine.CreateObject("origin", &shooter);
  // The enemy's line of fire starts at this height, which is what the crate has to block.
  origin.transform().SetLocalPosition({0, 1.5f, 0});
  shooter.AddComponent<BoxCollider>().center = {0, 1, 0};
  shooter.AddComponent<HealthManager>().totalHealth = 1000.5f;
  auto& ai = shooter.AddComponent<EnemyShooting_AI>();
  // Wired by hand, because this enemy is made after the level has loaded.
  ai.player = player->GetHandle();
  ai.rayCast_Origin = origin.GetHandle();
  // Nothing presses the fire button in this test; turning the player towards the shooter is the
  // only thing done to make the minigun hit.
  player->transform().LookAt(shooter.transform().Position());
  auto* health = player->GetComponent<HealthManager>();
  const float before = health->totalHealth;
  engine.RunFrames(30);
  EXPECT_EQ(health->totalHealth, before) << "the crate takes the enemy's fire";
  EXPECT_LT(shooter.GetComponent<HealthManager>()->totalHealth, 1000.5f) << "the minigun fires over it";
}

TEST_F(LevelsTest, WalkingTheRouteAndShootingBackWinsEveryLevelInTwentyToSixtySeconds) {
  for (const LevelId& level : AllLevels()) {
    SCOPED_TRACE(Name(level));
    Play(level);
    const int coins = Coins();
    // The limit lies above the allowed 60 s, so a slow win still reports its real time instead of
    // -1.
    const double won = PlayThrough(70);
    EXPECT_GE(won, 20.0);
    EXPECT_LE(won, 60.0);
    // An exact sum, so a reward paid twice fails as surely as one not paid.
    EXPECT_EQ(Coins(), coins + 1000);
    // The last level of each mode is left out: the panel is expected only where another level
    // follows.
    if (level.index < 9) {
      engine.RunFrame();
      EXPECT_TRUE(Shown("LevelComplete"));
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    errors.clear();
  }
}

// Each story level's own moment, seen while the level is played through: `seen` is asked
// after every frame and must hold in at least one.
TEST_F(LevelsTest, EachStoryLevelsOwnMomentHappensOnTheWay) {
  struct Case {
    int index;
    const char* moment;
    std::function<bool(Engine&)> seen;
  };
  // The object must exist and be switched off; a missing one does not count as hidden.
  auto hidden = [](Engine& e, const char* name) {
    GameObject* o = e.FindObject(name, true);
    return o && !o->ActiveSelf();
  };
  // A missing object counts as dead, so an enemy that is removed after its death still qualifies.
  auto dead = [](Engine& e, const char* name) {
    GameObject* o = e.FindObject(name, true);
    auto* hp = o ? o->GetComponent<HealthManager>() : nullptr;
    return !o || (hp && hp->isCallOnce);
  };
  // So low that the first position cannot pass for a jump back.
  float weedX = -1e9f;
  const Case cases[] = {
      {0, "the fight hints pulse, then the tutorial is done; the shown rocket blows up",
       [](Engine& e) { return e.store().GetInt(keys::kTutorialDone) == 1 && e.FindObject("RocketBlast"); }},
      {2, "the gate slides open before the first raider falls",
       [dead](Engine& e) {
         // The open gate is read from its disabled collider. Enemy01 must still be alive in the
         // same frame, so a gate that opens after the fight does not count.
         GameObject* leaf = e.FindObject("GateLeaf");
         return leaf && !leaf->GetComponent<BoxCollider>()->Enabled() && !dead(e, "Enemy01");
       }},
      {3, "the lady falls from the roof and falls again as she lands",
       [](Engine& e) {
         // Both must hold in one frame: near the ground and with the falling clip playing, so the
         // first drop from the roof is not enough.
         GameObject* lady = e.FindObject("Lady");
         return lady && lady->transform().Position().y < 1 && lady->GetComponent<Animation>()->IsPlaying("falling");
       }},
      {4, "the shed door swings open",
       [](Engine& e) {
         // Any turn away from the closed pose counts.
         GameObject* hinge = e.FindObject("DoorHinge");
         return hinge && !(hinge->transform().LocalRotation() == Quat::Identity());
       }},
      {5, "the tank fills up and the gauge goes away",
       [hidden](Engine& e) {
         // Hidden components are searched too, because the gauge may be gone by the time the tank
         // is full.
         auto* meter = e.FindObjectOfType<FuelMeterGame>(true);
         return meter && meter->FuelValue > 230 && hidden(e, "FuelMeterPanel");
       }},
      {6, "the tumbleweed is put back at the start of its roll",
       [&weedX](Engine& e) {
         GameObject* weed = e.FindObject("Tumbleweed");
         if (!weed) return false;
         const float x = weed->transform().Position().x;
         // A step back of more than 10 units between two frames is a reset, not rolling: from 12
         // to -8 counts, from 12 to 11 does not.
         const bool back = x < weedX - 10;
         weedX = x;
         return back;
       }},
      {7, "web shots hurt the sand worm",
       [](Engine& e) {
         GameObject* worm = e.FindObject("SandWorm");
         return worm && worm->GetComponent<EnemyAIController>()->currentHealth <
                            worm->GetComponent<EnemyAIController>()->maxHealth;
       }},
      {8, "the barrel takes out the pair beside it before the player is near",
       [dead](Engine& e) {
         // The player has to be farther from the barrel than the range at which Steer opens fire,
         // so the pair's death is not credited to the player's approach.
         GameObject* player = e.FindWithTag("Player");
         GameObject* barrel = e.FindObject("ExplosiveBarrel");
         return player && barrel && dead(e, "Enemy03") && dead(e, "Enemy04") &&
                Distance(player->transform().Position(), barrel->transform().Position()) > kEngageRange;
       }},
      {9, "an ambush springs on the way", [](Engine& e) { return e.FindObject("Ambush") != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    Play({1, c.index});
    bool happened = false;
    // Once the moment has been seen, `seen` is not asked again. The level must also be won, so a
    // moment in a lost run is not enough.
    EXPECT_GT(PlayThrough(60, [&] { happened = happened || c.seen(engine); }), 0);
    EXPECT_TRUE(happened);
  }
}

TEST_F(LevelsTest, TheCarTutorialHoldsTheCarThatDrivesIntoItAndPointsAtTheTransformButton) {
  Play({1, 1});
  ASSERT_TRUE(Press("Enter"));
  EXPECT_EQ(Player(), nullptr) << "the character is in the car";
  ASSERT_NE(engine.FindWithTag("PlayerCar"), nullptr);
  // Held as a handle because 180 frames pass before it is used again, and the check below makes
  // sure that the car still exists.
  const Handle<GameObject> car = engine.FindWithTag("PlayerCar")->GetHandle();
  for (int frame = 0; frame < 180; ++frame) {
    // The result is ignored on purpose: the pedal may stop being pressable once the tutorial takes
    // hold of the car.
    Press("SetInput", "1,0");  // the pedal held down
    engine.RunFrame();
  }
  ASSERT_TRUE(car);
  // A kinematic body is not moved by physics forces, so this is what shows that the car is being
  // held.
  EXPECT_TRUE(car->GetComponent<Rigidbody>()->isKinematic);
  EXPECT_TRUE(engine.FindObject("transformButton")->GetComponent<Animator>()->Enabled());
}

TEST_F(LevelsTest, LosingTheLevelOpensTheFailPanelOnce) {
  struct Case {
    const char* name;
    std::function<void(GameObject& player, Engine& e)> lose;
  };
  const Case cases[] = {
      {"the player dies",
       [](GameObject& player, Engine&) {
         auto* hp = player.GetComponent<HealthManager>();
         hp->applyDamage(hp->totalHealth);  // down to zero ...
         hp->applyDamage(1);                // ... and the next hit kills
       }},
      {"the player walks into the quicksand",
       [](GameObject& player, Engine& e) {
         GameObject* sand = e.FindObject("Quicksand");
         // A failed ASSERT leaves only this lambda; the checks in the test body still run.
         ASSERT_NE(sand, nullptr);
         player.transform().SetPosition(sand->transform().Position());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play({1, 0});
    GameObject* player = Player();
    ASSERT_NE(player, nullptr);
    int fails = 0;
    // The listener refers to a local of this loop pass, so it has to be removed before the pass
    // ends. Do not add an ASSERT in between, because it would return early and skip the removal.
    const std::size_t listener = engine.events().AddListener([&fails](const EngineEvent& ev) {
      if (ev.type == "level" && ev.Text("result") == "fail") ++fails;
    });
    c.lose(*player, engine);
    // Together with the next wait this brackets the panel's delay: not yet at 1.9 s, shown by
    // about 2.2 s.
    RunSeconds(1.9);
    EXPECT_FALSE(Shown("LevelFail"));
    RunSeconds(0.3);
    EXPECT_TRUE(Shown("LevelFail"));
    EXPECT_EQ(fails, 1);
    // Put away by hand, it stays away: the level asked once.
    engine.FindObject("LevelFail", true)->SetActive(false);
    // Longer than the delay before the panel, so a second request would have had time to open it
    // again.
    RunSeconds(5);
    EXPECT_FALSE(Shown("LevelFail"));
    engine.events().RemoveListener(listener);
  }
}

// Counts hidden components too, so a part that waits switched off for its turn is still found.
template <class T>
bool Has(const Engine& e) {
  return !e.FindObjectsOfType<T>(true).empty();
}

TEST_F(LevelsTest, EveryGameplayComponentAppearsInSomeLevel) {
  struct Kind {
    // Holds a plain function pointer, so each entry can name its own instance of Has without a
    // captured state.
    const char* name;
    bool (*present)(const Engine&);
  };
  const Kind kinds[] = {
      {"LevelHandler", Has<LevelHandler>},
      {"FinalDestination", Has<FinalDestination>},
      {"Respawn", Has<Respawn>},
      {"PlayerPositionManager", Has<PlayerPositionManager>},
      {"HealthManager", Has<HealthManager>},
      {"EnemyShooting_AI", Has<EnemyShooting_AI>},
      {"MiniGun_FireScript_Handler", Has<MiniGun_FireScript_Handler>},
      {"LauncherMechanics_Handler", Has<LauncherMechanics_Handler>},
      {"HomingMissile_Launcher", Has<HomingMissile_Launcher>},
      {"RocketDamage_AreaHandler", Has<RocketDamage_AreaHandler>},
      {"webcontroller", Has<webcontroller>},
      {"ShellRemover_Handler", Has<ShellRemover_Handler>},
      {"HitParticles_Enabler", Has<HitParticles_Enabler>},
      {"TrailEffectManager", Has<TrailEffectManager>},
      {"DisableObject", Has<DisableObject>},
      {"objSetActiveFalse", Has<objSetActiveFalse>},
      {"DisableMe", Has<DisableMe>},
      {"Typewriter", Has<Typewriter>},
      {"DoorAnimations", Has<DoorAnimations>},
      {"OpenDoor", Has<OpenDoor>},
      {"Fight_Tutorial", Has<Fight_Tutorial>},
      {"Tutorial_Show_Enabler", Has<Tutorial_Show_Enabler>},
      {"CutSceneCollision", Has<CutSceneCollision>},
      {"WomanFalling", Has<WomanFalling>},
      {"HideObject", Has<HideObject>},
      {"OnClickHoldButton", Has<OnClickHoldButton>},
      {"MapPoint", Has<MapPoint>},
      {"MidPoint", Has<MidPoint>},
      {"Minmap", Has<Minmap>},
      {"MoveTowards", Has<MoveTowards>},
      {"CarExitHelper", Has<CarExitHelper>},
      {"VehicleEnterExit", Has<VehicleEnterExit>},
      {"FuelMeterGame", Has<FuelMeterGame>},
      {"ShakeCamera", Has<ShakeCamera>},
      {"BrightUp", Has<BrightUp>},
      {"FPSCS", Has<FPSCS>},
      {"Test", Has<zorv::Test>},  // not the test framework's own Test
      {"TestScript", Has<TestScript>},
      {"LEvelFail", Has<LEvelFail>},
  };
  std::set<std::string> seen;
  for (const LevelId& level : AllLevels()) {
    Play(level);
    // The opening plays out: what the level's own script fires and spawns is part of it.
    for (int frame = 0; frame < 180; ++frame) {
      // Asked in each frame because some components live only briefly, such as those on spawned
      // objects. Kinds already seen skip the search, which keeps the many frames affordable.
      for (const Kind& k : kinds)
        if (!seen.count(k.name) && k.present(engine)) seen.insert(k.name);
      engine.RunFrame();
    }
  }
  // Checked after all levels have run, so one run names each missing component.
  for (const Kind& k : kinds) EXPECT_TRUE(seen.count(k.name)) << k.name << " is in no level";
}

}  // namespace
}  // namespace zorv::testing
