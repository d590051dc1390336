#pragma once
// What a player would see right now, for the interactive prompt: the scene, the panels on
// screen, the buttons that can be pressed (by their own names), Coins, and in a level how
// the fight goes.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/event_list.h"
#include "platform/engine/math.h"

namespace zorv {

class Engine;
class Button;
class GameObject;

struct ButtonEntry {
  std::string name;   // the button object's, what `press NAME` takes
  std::string label;  // its text, else what it calls ("gotoLevelSelection(1)")
};

struct SessionState {
  std::string scene;
  std::vector<std::string> panels;
  std::vector<std::string> notes;    // what a player would read on screen now: a full-screen ad,
                                     // a reward question, a countdown, the next route marker
  std::vector<ButtonEntry> buttons;  // in scene order, no repeated names
  std::string coins;                 // empty when the store has no Coins
  std::string level;                 // "level 3 (mode 1), health 80/100, ..." in a level, else empty
};

// The test panel: buttons that win or fail a level at once, listed only for --debug.
inline constexpr const char* kDebugPanelName = "LevelDebug";

// Where the level wants the player next: the nearest shown route marker or finish pad;
// nullopt while none shows (an arena's waves: the fight is the goal).
[[nodiscard]] std::optional<Vec3> NextRouteMarker(const Engine& engine, const Vec3& from);
// A countdown to an ad is running ("Your video starts in 3"): a press waits it out.
[[nodiscard]] bool AdCountdownShown(const Engine& engine);

// Buttons a press could reach now, in scene order (depth first, persistent objects last).
[[nodiscard]] std::vector<Button*> PressableButtons(const Engine& engine);
// A panel is an active object named like one, or a bare grouping of children.
[[nodiscard]] bool LooksLikePanel(const GameObject& object);
[[nodiscard]] std::string PressCommandFor(const EventCall& call);

[[nodiscard]] SessionState CaptureSessionState(Engine& engine, bool debug = false);
// Scene and panels only: what a press is expected to change.
[[nodiscard]] bool SameScreen(const SessionState& a, const SessionState& b);
[[nodiscard]] std::string FormatSessionState(const SessionState& state);

}  // namespace zorv
