#include "app/session_state.h"

#include <algorithm>

#include "app/scenario.h"
#include "flow/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/world/ui.h"

namespace zorv {

std::vector<Button*> PressableButtons(const Engine& engine) {
  std::vector<Button*> out;
  engine.ForEachObject([&out](GameObject& object) {
    if (object.DestroyRequested() || !object.ActiveInHierarchy()) return;
    for (Button* button : object.GetComponents<Button>())
      if (button->Pressable()) out.push_back(button);
  });
  return out;
}

bool LooksLikePanel(const GameObject& object) {
  if (!object.ActiveInHierarchy() || object.DestroyRequested()) return false;
  const std::string& name = object.Name();
  for (const char* word : {"Pnl", "Panel", "panel"})
    if (name.find(word) != std::string::npos) return true;
  return object.Components().empty() && object.ChildCount() > 0;
}

std::string PressCommandFor(const EventCall& call) {
  std::string out = "press " + QuoteScenarioWord(call.op);
  if (!call.arg.empty()) out += " " + QuoteScenarioWord(call.arg);
  return out;
}

SessionState CaptureSessionState(Engine& engine) {
  SessionState state;
  state.scene = engine.ActiveSceneName();
  engine.ForEachObject([&state](GameObject& object) {
    if (LooksLikePanel(object)) state.panels.push_back(object.Name());
  });
  for (Button* button : PressableButtons(engine)) {
    if (button->onClick.Empty()) continue;
    std::string press = PressCommandFor(button->onClick.Calls().front());
    if (std::find(state.presses.begin(), state.presses.end(), press) == state.presses.end())
      state.presses.push_back(std::move(press));
  }
  const ProgressStore& store = engine.store();
  if (store.HasKey(keys::kCoins)) state.coins = std::to_string(store.GetInt(keys::kCoins));
  return state;
}

std::string FormatSessionState(const SessionState& state) {
  std::string out = "scene: " + QuoteScenarioWord(state.scene) + "\nshown:";
  for (std::size_t i = 0; i < state.panels.size(); ++i)
    out += (i == 0 ? " " : ", ") + QuoteScenarioWord(state.panels[i]);
  out += "\n";
  for (const std::string& press : state.presses) out += "  " + press + "\n";
  out += "Coins: " + (state.coins.empty() ? std::string("-") : state.coins) + "\n";
  return out;
}

}  // namespace zorv
