/*
 * Describes the running game in text, so that someone without a picture can tell where they are
 * and what to press. CaptureSessionState reads the scene, panels, buttons, coins, level line and
 * notes from the engine into a SessionState. FormatSessionState then prints that state without
 * touching the engine. The helpers keep nothing between calls, so a captured state is a snapshot
 * that does not follow later changes. Button names go through the scenario quoting, so a printed
 * press line is written in the form of a command.
 */
#include "app/session_state.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/player_labels.h"
#include "app/scenario.h"
#include "flow/game_play_hud.h"
#include "flow/progress_keys.h"
#include "gameplay/health_manager.h"
#include "platform/engine/engine.h"
#include "platform/kits/follow_camera.h"
#include "platform/kits/third_person_controller.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/progress_store.h"
#include "platform/world/effects.h"
#include "platform/world/rect_transform.h"
#include "platform/world/ui.h"

namespace zorv {

// The pointers are borrowed from the live objects: use them at once and do not keep them across
// frames. An object carrying two pressable buttons appears twice.
std::vector<Button*> PressableButtons(const Engine& engine) {
  std::vector<Button*> out;
  engine.ForEachObject([&out](GameObject& object) {
    if (object.DestroyRequested() || !object.ActiveInHierarchy()) return;
    for (Button* button : object.GetComponents<Button>())
      if (button->Pressable()) out.push_back(button);
  });
  return out;
}

// There are two ways to qualify: a telling word in the name, matched with its case, or being a
// bare group, with children but no component other than a RectTransform. An object with no
// components at all counts as bare too.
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

// An empty argument is left out rather than quoted, so the command then has one word after press,
// not two.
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

// The words the window shows on it; a button with none is told by what it calls.
std::string LabelOf(const Button& button) {
  std::string label = ButtonLabel(button.gameObject(), false);
  if (!label.empty()) return label;
  // front() needs at least one call. CaptureSessionState skips buttons with an empty onClick
  // before it asks for a label, and a new caller must do the same.
  const EventCall& call = button.onClick.Calls().front();
  return call.op + "(" + call.arg + ")";
}

// Null stands for both absent and hidden, so callers need a single test.
const GameObject* ShownObject(const Engine& engine, const char* name) {
  const GameObject* o = engine.FindObject(name, true);
  return o && o->ActiveInHierarchy() ? o : nullptr;
}

// The pause, win and fail panels stand over the play: the window hides the HUD's own controls
// (pause, fire, rocket) under them, and so does the list.
constexpr const char* kLevelPanels[] = {"PauseDialog", "LevelComplete", "LevelFail"};
bool LevelPanelUp(const Engine& engine) {
  return std::any_of(std::begin(kLevelPanels), std::end(kLevelPanels),
                     [&engine](const char* name) { return ShownObject(engine, name); });
}
// Looks at the direct parent only: a button nested deeper in one of these canvases is not taken
// for a HUD control.
bool OnHud(const GameObject& button) {
  const GameObject* parent = button.Parent();
  return parent && (parent->Name() == "HUDCanvas" || parent->Name() == "LevelCanvas");
}

// A missing child or one without a Text gives an empty string, so the notes can be put together
// without null checks.
std::string ChildText(const GameObject& parent, const char* child) {
  const GameObject* o = parent.FindChild(child);
  const auto* text = o ? o->GetComponent<Text>() : nullptr;
  return text ? text->text : std::string();
}

// With no default case, a compiler can warn when a new format has no words here. The last return
// covers a value outside the enumeration.
const char* FormatWords(AdsSdkFormat format) {
  switch (format) {
    case AdsSdkFormat::Interstitial: return "an interstitial ad";
    case AdsSdkFormat::Rewarded: return "a rewarded ad";
    case AdsSdkFormat::RewardedInterstitial: return "a rewarded interstitial ad";
    case AdsSdkFormat::AppOpen: return "an app-open ad";
    case AdsSdkFormat::Banner: return "a banner";
  }
  return "an ad";
}

// Which way the marker lies from the way `move forward` walks (the follow camera's heading,
// else the player's facing), as a player would say it, with the `turn` that heads there.
std::string Direction(const GameObject& player, const Vec3& to) {
  Vec3 ahead = player.transform().Forward();
  if (const auto* controller = player.GetComponent<ThirdPersonController>())
    if (const FollowCamera* look = controller->followCamera.Get())
      ahead = Quat::Euler(0, look->horizontalAngle, 0) * Vec3::Forward();
  // Height is dropped from both vectors, since a turn only changes the heading. What is left may
  // be almost nothing, for a marker straight overhead for example, and normalising that would give
  // no usable direction, hence "here" below about a millimetre.
  ahead.y = 0;
  Vec3 toward{to.x, 0, to.z};
  if (ahead.SqrMagnitude() < 1e-6f || toward.SqrMagnitude() < 1e-6f) return "here";
  ahead = ahead.Normalized();
  toward = toward.Normalized();
  const float side = ahead.x * toward.z - ahead.z * toward.x;  // > 0: to the left (y up)
  // atan2 keeps the sign that tells left from right, and 57.29578 turns radians into degrees.
  // Facing +z with the marker at +x, side is 0*0 - 1*1 = -1 and the dot product 0, which gives
  // -90: "to the right, 90 degrees (turn 90)".
  const float degrees = std::atan2(side, Dot(ahead, toward)) * 57.29578f;
  const float a = std::fabs(degrees);
  const char* hand = degrees > 0 ? "left" : "right";
  if (a < 15) return "ahead";
  // A turn to the left is written as a negative number: 40 degrees to the left reads "ahead, 40
  // degrees left (turn -40)". Each bound belongs to the wider band, so exactly 15 lands here and
  // exactly 150 reads "behind".
  if (a < 60) return fmt::format("ahead, {:.0f} degrees {} (turn {:.0f})", a, hand, degrees > 0 ? -a : a);
  if (a < 150) return fmt::format("to the {}, {:.0f} degrees (turn {:.0f})", hand, a, degrees > 0 ? -a : a);
  return fmt::format("behind (turn {:.0f})", degrees > 0 ? -a : a);
}

constexpr float kFightReach = 30;  // m: near enough to shoot at

const GameObject* NearestLiveEnemy(Engine& engine, const Vec3& from) {
  const GameObject* best = nullptr;
  float nearest = 0;
  for (GameObject* enemy : engine.FindAllWithTag("Enemy")) {
    const auto* health = enemy->GetComponent<HealthManager>();
    // LevelLine applies the same test when it counts enemies. Change both together, or the note
    // and the level line will disagree about who is still alive.
    if (!health || health->isCallOnce || health->totalHealth <= 0) continue;
    const float d = Distance(enemy->transform().Position(), from);
    // The first live enemy is taken whatever its distance, so nearest needs no large starting
    // value. With none alive the result stays null.
    if (!best || d < nearest) best = enemy, nearest = d;
  }
  return best;
}

// The order here is the order on the page: the ad on screen first, then the reward question and
// the countdowns, then hints for the play itself.
std::vector<std::string> Notes(Engine& engine) {
  std::vector<std::string> notes;
  if (const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(engine))
    if (const std::optional<ShownAdInfo> ad = sandbox->OnScreen())
      notes.push_back(fmt::format("{} is on screen ({:.0f} s): ad close closes it, ad earn watches it to the end",
                                  FormatWords(ad->format), std::max(0.0, engine.clock().RealTime() - ad->since)));
  if (const GameObject* question = ShownObject(engine, "RewardConfirmationPanel")) {
    std::string text = ChildText(*question, "RewardConfirmationText");
    // FormatSessionState gives a note one line, so a line break inside the question would split
    // it.
    std::replace(text.begin(), text.end(), '\n', ' ');
    notes.push_back("reward question: " + text);
  }
  if (const GameObject* counter = ShownObject(engine, "RewardAdsCounter"))
    notes.push_back("the rewarded ad starts in " + ChildText(*counter, "CounterText") + " s");
  if (const GameObject* counter = ShownObject(engine, "AdsCounterPanel"))
    notes.push_back("an ad in " + ChildText(*counter, "CounterText") + " s");
  // Once the level is won or lost its panel says what is next: no way on to tell.
  const bool ended = ShownObject(engine, "LevelComplete") || ShownObject(engine, "LevelFail");
  if (const GameObject* player = engine.FindWithTag("Player"); player && player->ActiveInHierarchy() && !ended) {
    const Vec3 at = player->transform().Position();
    // An enemy in reach: how to fight it, which a picture would make plain.
    if (const GameObject* enemy = NearestLiveEnemy(engine, at))
      if (const float d = Distance(enemy->transform().Position(), at); d <= kFightReach)
        notes.push_back(fmt::format("an enemy {:.0f} m away: aim faces it, fire on shoots (fire off stops)", d));
    // Direction takes an offset from the player, not a position, hence the subtraction. The
    // distance shown is along the ground: a marker 3 m across and 4 m up reads 3 m, though
    // NextRouteMarker ranks it at 5 m.
    if (const std::optional<Vec3> goal = NextRouteMarker(engine, at))
      notes.push_back(fmt::format("next marker {:.0f} m {}", Distance(Vec3{goal->x, 0, goal->z}, Vec3{at.x, 0, at.z}),
                                  Direction(*player, *goal - at)));
  }
  return notes;
}

// Level, health, enemies, the free-play clock and the result, as the HUD shows them.
std::string LevelLine(Engine& engine) {
  const auto* hud = engine.FindObjectOfType<GamePlayHud>();
  // Without a HUD there is no level to tell of, and FormatSessionState leaves an empty line out.
  if (!hud) return {};
  // selectedLevel counts from zero, so 0 is shown as level 1.
  std::string line = fmt::format("level {} (mode {})", hud->selectedLevel + 1, hud->mode);
  if (const GameObject* player = engine.FindWithTag("Player"))
    if (const auto* health = player->GetComponent<HealthManager>())
      line += fmt::format(", health {:.0f}/{:.0f}", std::max(0.0f, health->totalHealth), health->MAxHealth);
  int enemies = 0;
  // -1 means no distance measured yet. A real distance cannot be negative, so the value stays
  // below zero only without a player or a live enemy, and the nearest part is then left out.
  float nearest = -1;
  const GameObject* player = engine.FindWithTag("Player");
  for (GameObject* enemy : engine.FindAllWithTag("Enemy")) {
    const auto* health = enemy->GetComponent<HealthManager>();
    if (!health || health->isCallOnce || health->totalHealth <= 0) continue;
    // Counted before the player is looked at, so the number of enemies holds even when there is no
    // player to measure from.
    ++enemies;
    if (!player) continue;
    const float d = Distance(enemy->transform().Position(), player->transform().Position());
    if (nearest < 0 || d < nearest) nearest = d;
  }
  line += fmt::format(", enemies left {}", enemies);
  // Without a picture, the distance is what tells a player to walk on or to shoot.
  if (nearest >= 0) line += fmt::format(" (nearest {:.0f} m)", nearest);
  // Seconds are padded to two digits: 2 minutes and 5 seconds read 2:05.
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

// The nearest enabled marker wins, even one behind the player, so a marker stops being offered
// only once it is hidden or disabled or another is closer. With no marker the result is empty and
// the note is skipped.
std::optional<Vec3> NextRouteMarker(const Engine& engine, const Vec3& from) {
  std::optional<Vec3> best;
  float bestDistance = 0;
  for (const SpriteRenderer* sprite : engine.FindObjectsOfType<SpriteRenderer>()) {
    if (!sprite->IsActiveAndEnabled() || (sprite->sprite != "route_arrow" && sprite->sprite != "finish_flag")) continue;
    const Vec3 at = sprite->transform().Position();
    const float d = Distance(at, from);
    if (!best || d < bestDistance) best = at, bestDistance = d;
  }
  return best;
}

bool AdCountdownShown(const Engine& engine) {
  return ShownObject(engine, "RewardAdsCounter") || ShownObject(engine, "AdsCounterPanel");
}

SessionState CaptureSessionState(Engine& engine, bool debug) {
  SessionState state;
  state.scene = engine.ActiveSceneName();
  engine.ForEachObject([&state, debug](GameObject& object) {
    if (LooksLikePanel(object) && (debug || object.Name() != kDebugPanelName)) state.panels.push_back(object.Name());
  });
  // Worked out once before the loop, as the answer is the same for all the buttons and each look
  // searches the scene by name.
  const bool overPlay = LevelPanelUp(engine);
  for (Button* button : PressableButtons(engine)) {
    // The empty test also protects LabelOf, which reads the first call.
    if (button->onClick.Empty() || (!debug && UnderDebugPanel(button->gameObject()))) continue;
    if (overPlay && OnHud(button->gameObject())) continue;
    const std::string& name = button->gameObject().Name();
    // Buttons that share a name become one entry, and the first in the walk gives the label: the
    // printed command names only the button, so a second line would read as the same press.
    const bool seen = std::any_of(state.buttons.begin(), state.buttons.end(),
                                  [&name](const ButtonEntry& b) { return b.name == name; });
    if (!seen) state.buttons.push_back({name, LabelOf(*button)});
  }
  const ProgressStore& store = engine.store();
  // Without the key coins stays empty and prints as "-", which keeps "no value stored" apart from
  // a stored 0.
  if (store.HasKey(keys::kCoins)) state.coins = std::to_string(store.GetInt(keys::kCoins));
  state.level = LevelLine(engine);
  // The fallback below tests both lists, so it has to follow the button loop and this assignment,
  // which would overwrite a note added earlier.
  state.notes = Notes(engine);
  // The start-up, the logo and a loading screen take no press: the game runs on through a wait.
  if (state.buttons.empty() && state.notes.empty())
    state.notes.push_back("nothing to press yet: wait 5 lets the game run on");
  return state;
}

// Buttons, notes, coins and the level line are left out, so a ticking countdown or a lost health
// point does not make a new screen. The panels must match in order as well as in name.
bool SameScreen(const SessionState& a, const SessionState& b) { return a.scene == b.scene && a.panels == b.panels; }

std::string FormatSessionState(const SessionState& state) {
  std::string out = "scene: " + QuoteScenarioWord(state.scene) + "\nshown:";
  for (std::size_t i = 0; i < state.panels.size(); ++i)
    out += (i == 0 ? " " : ", ") + QuoteScenarioWord(state.panels[i]);
  out += "\n";
  if (!state.level.empty()) out += state.level + "\n";
  for (const std::string& note : state.notes) out += note + "\n";
  // Names are padded to 24 characters so that the labels line up; a longer name is printed whole
  // and pushes its label to the right.
  for (const ButtonEntry& button : state.buttons)
    out += fmt::format("  press {:<24} {}\n", QuoteScenarioWord(button.name), button.label);
  out += "Coins: " + (state.coins.empty() ? std::string("-") : state.coins) + "\n";
  return out;
}

}  // namespace zorv
