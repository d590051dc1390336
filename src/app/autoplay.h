#pragma once
// A player bot: in the menus it plays the current level (buying the next character when the
// coins allow and visiting free play once it is open); in a level it walks the route, faces
// and shoots enemies, fires rockets into groups, drives the car it finds by the road with the
// pedals, and moves on after a win or retries after a failure. It watches rewarded ads for
// coins and for the doubled level reward, and closes other full-screen ads after a few seconds.
// It acts only through what a player could do: pressing and holding buttons and the
// character's input. Its skill (0 careless .. 1 perfect) is how quickly it reacts, how
// steadily it aims and how well it uses rockets; it learns a level a little with each failure.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/ad_watch.h"
#include "app/named_objects.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"
#include "platform/engine/random.h"

namespace zorv {

class Engine;
class GameObject;

struct LevelTally {
  int won = 0;
  int failed = 0;
  int retried = 0;  // starts of the level after failing it
};
class HealthManager;

struct AutoplayStats {
  std::array<int, 4> won{};  // by mode (1..3)
  std::array<int, 4> failed{};
  std::array<int, 4> retried{};
  std::map<std::pair<int, int>, LevelTally> levels;  // by mode and level index
  int enemiesKilled = 0;
  int deaths = 0;  // the player's
};

class Autoplay {
 public:
  static constexpr float kDefaultSkill = 0.5f;

  explicit Autoplay(Engine& engine);
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  void SetEnabled(bool on);
  [[nodiscard]] bool Enabled() const noexcept { return enabled_; }
  // 0 careless .. 1 perfect; values outside are clamped.
  void SetSkill(float skill);
  [[nodiscard]] float Skill() const noexcept { return skill_; }
  // Looks at the game and acts; call before each frame.
  void Tick();
  [[nodiscard]] const AutoplayStats& Stats() const noexcept { return stats_; }
  [[nodiscard]] std::string Summary() const;

  // The player's input, shared with the interactive commands: each returns false when the
  // level offers no such control now.
  bool SetFiring(bool on);
  bool FireRocket();
  bool SetVehicle(bool enter);  // the level's get-in / get-out buttons
  [[nodiscard]] GameObject* Player() const;
  [[nodiscard]] GameObject* NearestEnemy(float* distance = nullptr, int* within = nullptr, float range = 0) const;

 private:
  enum class Drive { NotYet, Driving, Braking, Done };

  bool Press(std::string_view op, std::string_view arg = {});
  // A finger on the button running op(arg), and off it again (the release clicks it).
  bool Hold(std::string_view op, std::string_view arg);
  void Release();
  void LevelStarted();
  [[nodiscard]] bool Shown(std::string_view name) const;
  // The first object of that name in the tree walk (skipping ones being destroyed), and
  // the first of them that is active.
  [[nodiscard]] GameObject* Named(std::string_view name, bool includeInactive) const;
  [[nodiscard]] bool Alive(const GameObject& enemy) const;
  // NearestEnemy() around a player already looked up this frame.
  [[nodiscard]] GameObject* NearestEnemy(const GameObject* player, float* distance, int* within, float range) const;
  // True while an ad or a rewarded request has the bot's attention.
  bool PlayAd();
  bool AskReward(std::string_view op);
  void PlayMenu();
  void PlayLevel();
  bool PlayCar(GameObject* player);
  void StopFiring();
  [[nodiscard]] float LevelSkill() const;

  Engine& engine_;
  std::size_t listener_ = 0;
  bool enabled_ = false;
  bool firing_ = false;
  float skill_ = kDefaultSkill;
  double nextMenuAction_ = 0;
  double nextRocket_ = 0;
  double sightedAt_ = -1;     // when the enemy now in reach was first seen; -1: none
  double blockedSince_ = -1;  // when the line of fire last met cover instead of the enemy
  double nextAimChange_ = 0;
  float aimError_ = 0;                    // degrees off the target
  int lastMode_ = 0;                      // of the last level won or failed
  std::pair<int, int> level_{0, 0};       // the level being played
  std::pair<int, int> lastFailed_{0, 0};  // the last level failed, until it is started again
  Drive drive_ = Drive::NotYet;
  Vec3 driveFrom_;
  Handle<GameObject> held_;  // the button under the bot's finger
  Random random_{0x5eed};
  double rewardAskedAt_ = -1;  // a rewarded request waiting for its outcome; -1: none
  double adSeenAt_ = -1;       // when a full-screen ad was last on screen
  bool coinsAsked_ = false;    // on this visit of the menu
  bool doubleAsked_ = false;   // for this level
  int coinsAtStart_ = 0;
  bool everEnabled_ = false;
  AutoplayStats stats_;
  // The panels and markers the bot and its dialog answers look for by name, found again only
  // when the tree changed.
  NamedObjects names_;
  AdDialogBot dialogs_{engine_, &names_};  // the cross-promotion and rate dialogs

  // What the bot knows of the scene, kept from its load: each enemy's health.
  // (Caches only: kept in const lookups.)
  struct KnownHealth {
    Handle<GameObject> enemy;
    Handle<HealthManager> health;
  };
  mutable std::unordered_map<const GameObject*, KnownHealth> health_;
  mutable std::vector<GameObject*> enemies_;  // NearestEnemy's list, kept for its room
  int sceneLoads_ = 0;
  mutable int knownScene_ = -1;
  mutable std::optional<float> levelSkill_;  // LevelSkill(), until the skill, the level or a result changes
};

}  // namespace zorv
