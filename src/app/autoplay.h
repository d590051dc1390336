#pragma once
// A player bot: in the menus it plays the current level (buying the next character when the
// coins allow and visiting free play once it is open); in a level it walks the route, faces
// and shoots enemies, fires rockets into groups, and moves on after a win or a failure.
// It acts only through what a player could do: pressing buttons and the character's input.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zorv {

class Engine;
class GameObject;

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

  // The player's input, shared with the interactive commands: each returns false when the
  // level offers no such control now.
  bool SetFiring(bool on);
  bool FireRocket();
  bool SetVehicle(bool enter);  // the level's get-in / get-out buttons
  [[nodiscard]] GameObject* Player() const;
  [[nodiscard]] GameObject* NearestEnemy(float* distance = nullptr, int* within = nullptr, float range = 0) const;

 private:
  bool Press(std::string_view op, std::string_view arg = {});
  [[nodiscard]] bool Shown(std::string_view name) const;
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
  int coinsAtStart_ = 0;
  bool everEnabled_ = false;
  AutoplayStats stats_;
};

}  // namespace zorv
