#pragma once
// What a player would see right now, for the interactive prompt: the scene, the panels on
// screen, the buttons that can be pressed (as the press commands that reach them) and Coins.
#include <string>
#include <vector>

#include "platform/engine/event_list.h"

namespace zorv {

class Engine;
class Button;
class GameObject;

struct SessionState {
  std::string scene;
  std::vector<std::string> panels;
  std::vector<std::string> presses;  // "press OPERATION [ARG]", in scene order, no repeats
  std::string coins;                 // empty when the store has no Coins
};

// Buttons a press could reach now, in scene order (depth first, persistent objects last).
[[nodiscard]] std::vector<Button*> PressableButtons(const Engine& engine);
// A panel is an active object named like one, or a bare grouping of children.
[[nodiscard]] bool LooksLikePanel(const GameObject& object);
[[nodiscard]] std::string PressCommandFor(const EventCall& call);

[[nodiscard]] SessionState CaptureSessionState(Engine& engine);
[[nodiscard]] std::string FormatSessionState(const SessionState& state);

}  // namespace zorv
