#pragma once
// A player bot: in the menus it plays the current level (buying the next character when the
// coins allow and visiting free play once it is open); in a level it walks the route, faces
// and shoots enemies, fires rockets into groups, and moves on after a win or a failure.
// It acts only through what a player could do: pressing buttons and the character's input.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/handle.h"

namespace zorv {

class Engine;
class GameObject;
class HealthManager;

struct AutoplayStats {
  std::array<int, 4> won{};     // by mode (1..3)
  std::array<int, 4> failed{};
  int enemiesKilled = 0;
  int deaths = 0;  // the player's
};

class Autoplay {
 public:
  explicit Autoplay(Engine& engine);
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  void SetEnabled(bool on);
  [[nodiscard]] bool Enabled() const noexcept { return enabled_; }
  // Looks at the game and acts; call before each frame.
  void Tick();
  [[nodiscard]] const AutoplayStats& Stats() const noexcept { return stats_; }
  [[nodiscard]] std::string Summary() const;

 private:
  bool Press(std::string_view op, std::string_view arg = {});
  [[nodiscard]] bool Shown(std::string_view name);
  // The first object of that name in the tree walk (skipping ones being destroyed), and
  // the first of them that is active.
  [[nodiscard]] GameObject* Named(std::string_view name, bool includeInactive);
  [[nodiscard]] bool Alive(const GameObject& enemy);
  void PlayMenu();
  void PlayLevel();
  void StopFiring();

  Engine& engine_;
  std::size_t listener_ = 0;
  bool enabled_ = false;
  bool firing_ = false;
  double nextMenuAction_ = 0;
  double nextRocket_ = 0;
  int lastMode_ = 0;  // of the last level won or failed
  AutoplayStats stats_;

  // What the bot knows of the scene, kept from its load: the panels and markers it looks
  // for by name, found again only when the tree changed, and each enemy's health.
  std::uint64_t namesSerial_ = UINT64_MAX;
  std::unordered_map<std::string_view, std::vector<GameObject*>> named_;
  struct KnownHealth {
    Handle<GameObject> enemy;
    Handle<HealthManager> health;
  };
  std::unordered_map<const GameObject*, KnownHealth> health_;
  int sceneLoads_ = 0;
  int knownScene_ = -1;
};

}  // namespace zorv
