#include "app/explore_session.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/game_session.h"
#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "app/session_invariants.h"
#include "app/session_state.h"
#include "app/world_setup.h"
#include "platform/engine/engine.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/world.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {

// The presses that ask for a reward: the player asks again while one is waiting.
constexpr const char* kRewardOps[] = {"WatchVideoForCoins", "UnlockLevelAsReward", "WatchVideoAdToUnlockCharacter",
                                      "TwoXreward"};

bool UnderDebugPanel(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->Parent())
    if (o->Name() == kDebugPanelName) return true;
  return false;
}

// One running session with its runner; lines are executed as a script would run them.
class Player {
 public:
  Player(const DrawnWorld& world, const std::vector<bool>& keep, double seconds)
      : seconds_(seconds), random_(world.seed * 0x2545f4914f6cdd1dULL + 0x9e37ULL) {
    SessionSettings settings;
    settings.seed = world.seed;
    settings.fresh = true;
    // Stops the frame loop at the first broken promise (a replay runs its wait to the end).
    settings.interrupted = [this] {
      const SessionInvariants* checks = session_ ? SessionInvariants::Of(session_->engine()) : nullptr;
      return checks && checks->Violation().has_value();
    };
    const nlohmann::json doc = world.Document(keep);
    settings.services = [doc](Engine& engine, const std::filesystem::path& folder) {
      World w;
      std::string error;
      if (!ReadWorld(DefaultWorldText(), w, error) || !ReadWorld(doc.dump(), w, error)) {
        engine.log().Error("explore: the drawn world does not read: " + error);
      }
      InstallServices(engine, w, folder);
    };
    session_ = std::make_unique<GameSession>(std::move(settings));
    if (auto error = session_->Start()) run_.error = *error;
    runner_ = std::make_unique<ScenarioRunner>(*session_);
    // The moments a person is most likely to do something: an ad coming up, a reward accepted.
    listener_ = session_->engine().events().AddListener([this](const EngineEvent& e) {
      if ((e.type == "ad" && e.Text("event") == "opening") ||
          (e.type == "press" && e.Text("op") == "ShowRewardedAdWithOrWithoutConfirmatation"))
        moment_ = true;
    });
  }
  ~Player() { session_->engine().events().RemoveListener(listener_); }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  [[nodiscard]] bool Done() const {
    return !run_.error.empty() || run_.violation || session_->Quit() || session_->Now() >= seconds_ - 0.005;
  }

  // Runs one line; true when it ran (a line that fails changed nothing and is left out).
  bool Run(const std::string& text, int group) {
    if (Done()) return false;
    LineParse parsed = ParseScenarioLine(text);
    if (!parsed.Ok() || !parsed.command) return false;
    StepOutcome result = runner_->Execute(*parsed.command);
    if (!result.ok) return false;
    run_.lines.push_back({text, group});
    if (const SessionInvariants* checks = SessionInvariants::Of(session_->engine()))
      if (checks->Violation()) run_.violation = checks->Violation();
    return true;
  }
  // A wait within what is left of the session.
  bool Wait(double seconds, int group) {
    const double left = std::floor((seconds_ - session_->Now()) * 100.0) / 100.0;
    seconds = std::min(seconds, left);
    if (seconds < 0.01) return false;
    return Run(fmt::format("wait {:.2f}", seconds), group);
  }

  // A wait between actions, run in quarter seconds so the person can cut it short at a moment
  // worth reacting to; written down as the one wait it was (the same frames run either way:
  // quarter seconds add up exactly, and the frame loop's slack covers the rest).
  bool WatchfulWait(double seconds, bool& react) {
    static constexpr double kStep = 0.25;
    react = false;
    const auto left = static_cast<long>(std::floor((seconds_ - session_->Now()) / kStep + 1e-9));
    const long steps = std::min(std::max(1L, std::lround(seconds / kStep)), left);
    if (steps < 1 || Done()) return false;
    long done = 0, reactAt = -1;
    moment_ = false;
    while (done < steps) {
      (void)runner_->Execute(cmd::Wait{kStep});
      ++done;
      if (const SessionInvariants* checks = SessionInvariants::Of(session_->engine()))
        if (checks->Violation()) run_.violation = checks->Violation();
      if (run_.violation || session_->Quit()) break;
      if (moment_ && reactAt < 0 && random_.Chance(0.6)) reactAt = done + 1 + static_cast<long>(random_.Below(8));
      moment_ = false;
      if (reactAt >= 0 && done >= reactAt) {
        react = true;
        break;
      }
    }
    run_.lines.push_back({fmt::format("wait {:.2f}", static_cast<double>(done) * kStep), 0});
    return true;
  }

  void Explore() {
    (void)Run("invariants on", 0);
    (void)Run("autoplay on", 0);
    static constexpr const char* kSkills[] = {"careless", "0.5", "0.5", "perfect"};
    (void)Run(std::string("skill ") + kSkills[random_.Below(4)], 0);
    // How often this player interrupts the bot: calm, normal or busy.
    static constexpr double kPace[] = {30.0, 10.0, 3.0};
    const double pace = kPace[random_.Below(3)];
    static constexpr double kGaps[] = {0.1, 0.25, 0.5, 1.0, 1.5, 2.0, 3.0};
    int group = 0;
    while (!Done()) {
      bool react = false;
      if (!WatchfulWait(pace * kGaps[random_.Below(std::size(kGaps))], react)) break;
      if (Done()) break;
      Act(++group, react);
    }
    Finish();
  }

  void Replay(const std::vector<ExploreLine>& lines) {
    for (const ExploreLine& line : lines) {
      if (Done()) break;
      LineParse parsed = ParseScenarioLine(line.text);
      if (!parsed.Ok() || !parsed.command) continue;
      // A line the smaller session cannot run (a button not there) did nothing: leave it out.
      if (!runner_->Execute(*parsed.command).ok) continue;
      run_.lines.push_back(line);
      if (const SessionInvariants* checks = SessionInvariants::Of(session_->engine()))
        if (checks->Violation()) run_.violation = checks->Violation();
    }
    Finish();
  }

  ExploreRun Take() { return std::move(run_); }

 private:
  std::vector<Button*> Buttons() const {
    std::vector<Button*> out;
    for (Button* b : PressableButtons(session_->engine()))
      if (!UnderDebugPanel(b->gameObject())) out.push_back(b);
    return out;
  }
  static std::string PressLine(const Button& b) { return "press " + QuoteScenarioWord(b.gameObject().Name()); }

  void Count(const char* kind, bool ran) {
    if (ran) ++run_.actions[kind];
  }

  // `react`: right after an ad came up or a reward was accepted, when switching apps, closing
  // or watching the ad and pressing again are what people do.
  void Act(int group, bool react) {
    const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(session_->engine());
    const bool adShown = sandbox && sandbox->ShowsAd();
    const std::vector<Button*> buttons = Buttons();
    static constexpr double kAway[] = {0.5, 2.0, 8.0, 25.0};
    static constexpr double kOffline[] = {3.0, 15.0, 60.0};
    static constexpr double kHandsOff[] = {5.0, 20.0, 60.0};
    // Weights: press, double tap, ask again, focus, pause, close the ad, watch it, network, hands off.
    const int weights[] = {
        30, 10, react ? 15 : 8, react ? 30 : 10, 6, adShown ? 20 : 0, adShown ? 20 : 0, react ? 2 : 6, react ? 2 : 6};
    int total = 0;
    for (int w : weights) total += w;
    int pick = static_cast<int>(random_.Below(static_cast<std::size_t>(total)));
    int kind = 0;
    while (pick >= weights[kind]) pick -= weights[kind++];
    switch (kind) {
      case 0:
        if (!buttons.empty()) Count("press", Run(PressLine(*buttons[random_.Below(buttons.size())]), group));
        break;
      case 1:
        if (!buttons.empty()) {
          const std::string line = PressLine(*buttons[random_.Below(buttons.size())]);
          const bool first = Run(line, group);
          (void)Run(fmt::format("frames {}", 1 + random_.Below(4)), group);
          Count("double tap", Run(line, group) && first);
        }
        break;
      case 2: {
        const Button* asking = nullptr;
        for (const Button* b : buttons)
          for (const char* op : kRewardOps)
            if (!asking && b->onClick.Has(op, "")) asking = b;
        if (!asking) break;
        const std::string line = PressLine(*asking);  // the button may be gone after a frame
        const bool first = Run(line, group);
        (void)Wait(0.25 + 0.25 * static_cast<double>(random_.Below(12)), group);
        Count("ask again", Run(line, group) && first);
        break;
      }
      case 3:
        Count("switch apps", Run("focus off", group));
        (void)Wait(kAway[random_.Below(std::size(kAway))], group);
        (void)Run("focus on", group);
        break;
      case 4:
        Count("pause", Run("pause on", group));
        (void)Wait(kAway[random_.Below(std::size(kAway))], group);
        (void)Run("pause off", group);
        break;
      case 5: Count("close ad early", Run("ad close", group)); break;
      case 6: Count("watch ad to the end", Run("ad earn", group)); break;
      case 7:
        Count("network drop", Run("network off", group));
        (void)Wait(kOffline[random_.Below(std::size(kOffline))], group);
        (void)Run("network on", group);
        break;
      default:
        Count("hands off", Run("autoplay off", group));
        (void)Wait(kHandsOff[random_.Below(std::size(kHandsOff))], group);
        (void)Run("autoplay on", group);
        break;
    }
  }

  void Finish() {
    run_.simulated = session_->Now();
    if (!run_.error.empty()) return;
    SessionInvariants* checks = SessionInvariants::Of(session_->engine());
    const std::filesystem::path store = session_->SaveFolder() / "progress.sqlite";
    (void)session_->End();
    if (checks && !checks->Violation()) {
      checks->Finish(store);
      run_.violation = checks->Violation();
    }
  }

  double seconds_;
  ExploreRandom random_;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<ScenarioRunner> runner_;
  ExploreRun run_;
  std::size_t listener_ = 0;
  bool moment_ = false;
};

}  // namespace

ExploreRun ExploreSession(const DrawnWorld& world, double seconds) {
  Player player(world, {}, seconds);
  player.Explore();
  return player.Take();
}

ExploreRun ReplaySession(const DrawnWorld& world, const std::vector<bool>& keep,
                         const std::vector<ExploreLine>& lines) {
  Player player(world, keep, 1e12);
  player.Replay(lines);
  return player.Take();
}

namespace {

// Removes chunks of the items `alive` marks, halving the chunk size down to one, while `fails`
// says the smaller set still breaks the invariant.
void Reduce(std::vector<bool>& alive, const std::function<bool(const std::vector<bool>&)>& fails, int& budget) {
  std::size_t count = static_cast<std::size_t>(std::count(alive.begin(), alive.end(), true));
  // All at once first: often none of them is needed.
  for (std::size_t chunk = std::max<std::size_t>(1, count); budget > 0; chunk /= 2) {
    std::vector<std::size_t> live;
    for (std::size_t i = 0; i < alive.size(); ++i)
      if (alive[i]) live.push_back(i);
    for (std::size_t start = 0; start < live.size() && budget > 0; start += chunk) {
      std::vector<bool> trial = alive;
      for (std::size_t k = start; k < std::min(live.size(), start + chunk); ++k) trial[live[k]] = false;
      --budget;
      if (fails(trial)) alive = std::move(trial);
    }
    if (chunk <= 1) break;
  }
}

}  // namespace

ShrunkRun ShrinkSession(const DrawnWorld& world, const ExploreRun& failed, int budget) {
  ShrunkRun out;
  out.lines = failed.lines;
  out.keep.assign(world.choices.size(), true);
  if (!failed.violation) return out;
  const std::string name = failed.violation->name;
  const int start = budget;
  out.violation = failed.violation;
  auto breaks = [&](const std::vector<bool>& keep, const std::vector<ExploreLine>& lines,
                    std::vector<ExploreLine>* ran) {
    ExploreRun run = ReplaySession(world, keep, lines);
    const bool same = run.violation && run.violation->name == name;
    if (same && ran) {
      *ran = std::move(run.lines);  // the lines up to the violation
      out.violation = run.violation;
    }
    return same;
  };

  // Action groups first: they are what a reader follows.
  std::vector<int> groups;
  for (const ExploreLine& l : out.lines)
    if (l.group != 0 && (groups.empty() || groups.back() != l.group)) groups.push_back(l.group);
  std::vector<bool> alive(groups.size(), true);
  auto linesOf = [&](const std::vector<bool>& live) {
    std::vector<ExploreLine> lines;
    std::size_t g = 0;
    for (const ExploreLine& l : out.lines) {
      while (l.group != 0 && g < groups.size() && groups[g] != l.group) ++g;
      if (l.group == 0 || live[g]) lines.push_back(l);
    }
    return lines;
  };
  // Two thirds of the replays for the actions, the rest (and what they left) for the world.
  int forActions = budget * 2 / 3;
  budget -= forActions;
  Reduce(
      alive, [&](const std::vector<bool>& live) { return breaks(out.keep, linesOf(live), nullptr); }, forActions);
  budget += forActions;
  // World members next: back to the base world's value.
  const std::vector<ExploreLine> actions = linesOf(alive);
  Reduce(
      out.keep, [&](const std::vector<bool>& keep) { return breaks(keep, actions, nullptr); }, budget);
  // The lines that ran in the smallest session, up to its violation.
  std::vector<ExploreLine> ran;
  --budget;
  if (breaks(out.keep, actions, &ran)) {
    out.lines = std::move(ran);
  } else {
    out.keep.assign(world.choices.size(), true);
  }

  // Runs of waits become one wait each; the same time passes, in fewer lines.
  std::vector<ExploreLine> joined;
  for (const ExploreLine& l : out.lines) {
    double a = 0, b = 0;
    if (!joined.empty() && std::sscanf(joined.back().text.c_str(), "wait %lf", &a) == 1 &&
        std::sscanf(l.text.c_str(), "wait %lf", &b) == 1) {
      joined.back() = {fmt::format("wait {:.2f}", a + b), 0};
      continue;
    }
    joined.push_back(l);
  }
  if (budget > 0 && joined.size() < out.lines.size()) {
    --budget;
    std::vector<ExploreLine> shorter;
    if (breaks(out.keep, joined, &shorter)) out.lines = std::move(shorter);
  }
  out.replays = start - budget;
  return out;
}

std::string ScenarioText(const std::vector<ExploreLine>& lines, const std::string& header) {
  std::string out = header;
  for (const ExploreLine& l : lines) out += l.text + "\n";
  return out;
}

}  // namespace zorv
