/*
 * Takes a snapshot of the running game and turns it into text for a prompt. CaptureSessionState
 * walks the engine's objects for panels, asks PressableButtons for the buttons, and adds the coin
 * count and a line about the fight from LevelLine. FormatSessionState then works from that
 * snapshot alone, without the engine. SameScreen compares two snapshots, so a caller takes one
 * before and one after a press.
 */
#include "app/session_state.h"

#include <algorithm>
#include <fmt/format.h>

#include "app/scenario.h"
#include "flow/game_play_hud.h"
#include "flow/progress_keys.h"
#include "gameplay/health_manager.h"
#include "platform/engine/engine.h"
#include "platform/world/rect_transform.h"
#include "platform/world/ui.h"

namespace zorv {

// An object with several Button components adds one entry per pressable component, so the same
// object name can come up more than once here.
std::vector<Button*> PressableButtons(const Engine& engine) {
  std::vector<Button*> out;
  engine.ForEachObject([&out](GameObject& object) {
    if (object.DestroyRequested() || !object.ActiveInHierarchy()) return;
    for (Button* button : object.GetComponents<Button>())
      if (button->Pressable()) out.push_back(button);
  });
  return out;
}

// The words match anywhere in the name and are case-sensitive. The second way in needs children
// and no component other than RectTransform: an object "Group" with one child counts, and stops
// counting once it gets an Image.
bool LooksLikePanel(const GameObject& object) {
  if (!object.ActiveInHierarchy() || object.DestroyRequested()) return false;
  const std::string& name = object.Name();
  for (const char* word : {"Pnl", "Panel", "panel", "Dialog"})
    if (name.find(word) != std::string::npos) return true;
  // A layout is where a grouping sits, not something it does.
  const bool bare = std::all_of(object.Components().begin(), object.Components().end(),
                                [](const auto& c) { return dynamic_cast<const RectTransform*>(c.get()) != nullptr; });
  return bare && object.ChildCount() > 0;
}

std::string PressCommandFor(const EventCall& call) {
  std::string out = "press " + QuoteScenarioWord(call.op);
  if (!call.arg.empty()) out += " " + QuoteScenarioWord(call.arg);
  return out;
}

namespace {

// The walk starts at the object itself, so the debug panel counts as being under itself.
bool UnderDebugPanel(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->Parent())
    if (o->Name() == kDebugPanelName) return true;
  return false;
}

// Looks for text on the button first, then on its direct children, not deeper.
std::string LabelOf(const Button& button) {
  const GameObject& object = button.gameObject();
  if (const auto* text = object.GetComponent<Text>(); text && !text->text.empty()) return text->text;
  for (std::size_t i = 0; i < object.ChildCount(); ++i)
    if (const auto* text = object.Child(i)->GetComponent<Text>(); text && !text->text.empty()) return text->text;
  // front() needs at least one call. CaptureSessionState skips buttons with an empty onClick
  // before it asks for a label.
  const EventCall& call = button.onClick.Calls().front();
  return call.op + "(" + call.arg + ")";
}

// Level, health, enemies, the free-play clock and the result, as the HUD shows them.
std::string LevelLine(Engine& engine) {
  const auto* hud = engine.FindObjectOfType<GamePlayHud>();
  if (!hud) return {};
  // selectedLevel counts from 0: a value of 2 prints as "level 3".
  std::string line = fmt::format("level {} (mode {})", hud->selectedLevel + 1, hud->mode);
  if (const GameObject* player = engine.FindWithTag("Player"))
    if (const auto* health = player->GetComponent<HealthManager>())
      line += fmt::format(", health {:.0f}/{:.0f}", std::max(0.0f, health->totalHealth), health->MAxHealth);
  int enemies = 0;
  // Negative means no distance measured yet. It stays so without a player, and the "nearest" part
  // is then left out while the enemies are still counted.
  float nearest = -1;
  const GameObject* player = engine.FindWithTag("Player");
  for (GameObject* enemy : engine.FindAllWithTag("Enemy")) {
    const auto* health = enemy->GetComponent<HealthManager>();
    if (!health || health->isCallOnce || health->totalHealth <= 0) continue;
    ++enemies;
    if (!player) continue;
    const float d = Distance(enemy->transform().Position(), player->transform().Position());
    if (nearest < 0 || d < nearest) nearest = d;
  }
  line += fmt::format(", enemies left {}", enemies);
  // Without a picture, the distance is what tells a player to walk on or to shoot.
  if (nearest >= 0) line += fmt::format(" (nearest {:.0f} m)", nearest);
  if (hud->AdtimerIsRunning) line += fmt::format(", free play {}:{:02}", hud->Adminutes, hud->Adseconds);
  const auto shown = [&engine](const char* name) {
    const GameObject* o = engine.FindObject(name, true);
    return o && o->ActiveInHierarchy();
  };
  if (shown("LevelComplete")) line += ", won";
  if (shown("LevelFail")) line += ", failed";
  return line;
}

}  // namespace

SessionState CaptureSessionState(Engine& engine, bool debug) {
  SessionState state;
  state.scene = engine.ActiveSceneName();
  engine.ForEachObject([&state, debug](GameObject& object) {
    if (LooksLikePanel(object) && (debug || object.Name() != kDebugPanelName)) state.panels.push_back(object.Name());
  });
  for (Button* button : PressableButtons(engine)) {
    if (button->onClick.Empty() || (!debug && UnderDebugPanel(button->gameObject()))) continue;
    const std::string& name = button->gameObject().Name();
    // The first button of a name keeps its place and label; later ones with that name are dropped.
    const bool seen = std::any_of(state.buttons.begin(), state.buttons.end(),
                                  [&name](const ButtonEntry& b) { return b.name == name; });
    if (!seen) state.buttons.push_back({name, LabelOf(*button)});
  }
  const ProgressStore& store = engine.store();
  // Without the key, coins stays empty and prints as "-", which keeps "no coins stored" apart from
  // a stored 0.
  if (store.HasKey(keys::kCoins)) state.coins = std::to_string(store.GetInt(keys::kCoins));
  state.level = LevelLine(engine);
  return state;
}

// The panel lists must match in order and in repeats too.
bool SameScreen(const SessionState& a, const SessionState& b) { return a.scene == b.scene && a.panels == b.panels; }

std::string FormatSessionState(const SessionState& state) {
  std::string out = "scene: " + QuoteScenarioWord(state.scene) + "\nshown:";
  for (std::size_t i = 0; i < state.panels.size(); ++i)
    out += (i == 0 ? " " : ", ") + QuoteScenarioWord(state.panels[i]);
  out += "\n";
  if (!state.level.empty()) out += state.level + "\n";
  for (const ButtonEntry& button : state.buttons)
    out += fmt::format("  press {:<24} {}\n", QuoteScenarioWord(button.name), button.label);
  out += "Coins: " + (state.coins.empty() ? std::string("-") : state.coins) + "\n";
  return out;
}

}  // namespace zorv
