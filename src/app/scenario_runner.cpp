/*
 * Carries out scenario commands against a game session and, when a step fails, says what was
 * expected and what was found. Run takes a whole script and Execute one typed command; both go
 * through Perform, which hands the command to a short-lived Visitor built on the runner, the
 * session and its engine. What must outlast a step is kept in the runner: held_ pairs a hold with
 * its release, checking_ turns on the invariant check, and finished_ together with quitByScript_
 * tells a script's own quit from the time limit. Run registers the log texts it will be asked
 * about before its first step.
 */
#include "app/scenario_runner.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <vector>

#include "app/ad_watch.h"
#include "app/game_session.h"
#include "app/play_options.h"
#include "app/screen_capture.h"
#include "app/session_invariants.h"
#include "app/session_state.h"
#include "platform/kits/follow_camera.h"
#include "platform/kits/third_person_controller.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/progress_store.h"
#include "platform/services/world.h"
#include "platform/world/overlay.h"
#include "platform/world/pointer.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {

// An absolute, inclusive difference, used for stored floats and the time scale: 0.50005 passes for
// 0.5, 0.5002 does not.
constexpr double kFloatTolerance = 1e-4;

// A default-built StepOutcome has to count as success, since this is what every passing step
// returns.
StepOutcome Pass() { return {}; }
StepOutcome Fail(std::string message) { return {false, std::move(message)}; }

// Inner quotes are not escaped: the result is for reading in a message, not for feeding back as a
// scenario word.
std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string KindName(StoreValue::Kind kind) {
  switch (kind) {
    case StoreValue::Kind::Int: return "int";
    case StoreValue::Kind::Float: return "float";
    case StoreValue::Kind::String: return "string";
  }
  // Reached by a value outside the three enumerators. The switch has no default label, so a
  // compiler that warns about unhandled enumerators can point here when a kind is added.
  return "int";
}

// The kind is part of the text because ExpectValue compares kinds too: without it, a mismatch
// between int 5 and float 5 could read as two equal values.
std::string Describe(const StoreValue& value) {
  if (value.kind == StoreValue::Kind::String) return KindName(value.kind) + " " + Quote(value.s);
  return KindName(value.kind) + " " + value.ToText();
}

std::string Seconds(double t) { return fmt::format("{:.2f} s", t); }

// The rate dialog's two templates, by orientation.
constexpr const char* kRateDialogs[] = {"NativeAndroidRateDialogMenu", "PotraitNativeAndroidRateDialogMenu"};

}  // namespace

// Needs one overload for each alternative of ScenarioCommand: std::visit does not compile if one
// cannot be called. Perform builds a new Visitor per command, so state put here would be lost
// before the next step; it belongs in the runner.
struct ScenarioRunner::Visitor {
  ScenarioRunner& runner;
  GameSession& session;
  Engine& engine;

  // Actions need a game that is still running; checks may look at what a quit left behind.
  [[nodiscard]] std::optional<StepOutcome> NeedsRunningGame() const {
    // Empty means go ahead. Otherwise the caller returns the contained failure before touching the
    // game, so a refused action changes nothing.
    if (!session.Quit()) return std::nullopt;
    return Fail("expected the game running, got it quit at " + Seconds(session.QuitTime()));
  }

  // A full-screen ad covers every button: a finger on the screen meets the ad.
  [[nodiscard]] std::optional<StepOutcome> NeedsUncoveredScreen() const {
    // A world without the sandbox ad network counts as uncovered, so buttons stay usable there.
    const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(engine);
    if (!sandbox || !sandbox->ShowsAd()) return std::nullopt;
    return Fail(std::string(kCoveredByAd));
  }

  // Judges a wait or frames step in three cases: it ran to its end, the game quit during it (a
  // failure), or neither, which is put down to the time limit. The quit has to be asked about
  // before the limit is assumed, or a game that quit early would pass as a clean end.
  StepOutcome TimeStepEnded(bool completed, const std::string& what) {
    if (completed) return Pass();
    if (session.Quit())
      return Fail("expected the game running to the end of " + what + ", got it quit at " +
                  Seconds(session.QuitTime()));
    // quitByScript_ stays untouched here; that difference is how Run knows to list this step's
    // line as not run.
    runner.finished_ = true;  // the time limit: a clean end, not a failure
    return Pass();
  }

  StepOutcome operator()(const cmd::Wait& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    return TimeStepEnded(session.Wait(c.seconds), fmt::format("wait {}", c.seconds));
  }
  StepOutcome operator()(const cmd::Frames& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    // Multiplied as double, so a huge count cannot wrap round to a small one and slip under the
    // bound. With a frame step of 0.02, for example, 1000000 frames weigh in as 20000 seconds.
    if (static_cast<double>(c.count) * engine.settings().frameStep > kMaxSimulatedSeconds)
      return Fail(fmt::format("expected at most 10 simulated years of frames, got frames {}", c.count));
    return TimeStepEnded(session.RunFrames(c.count), fmt::format("frames {}", c.count));
  }
  // Searches the pressable buttons twice: first for one whose click makes the call op(arg), then
  // for one named op. The first pass covers the whole list before the second begins, so a button
  // that makes the call wins over one that merely has the name, wherever they stand in the list.
  // Within a pass the first match is pressed and the rest are left alone.
  StepOutcome operator()(const cmd::Press& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    if (auto fail = NeedsUncoveredScreen()) return *fail;
    std::vector<Button*> buttons = PressableButtons(engine);
    for (Button* button : buttons) {
      if (!button->onClick.Has(c.op, c.arg)) continue;
      (void)button->Press();
      return Pass();
    }
    // The button's own name, as the interactive prompt lists it.
    for (Button* button : buttons) {
      // A name is tried only when no argument was given, because an argument shows that a call was
      // meant.
      if (!c.arg.empty() || button->gameObject().Name() != c.op) continue;
      (void)button->Press();
      return Pass();
    }
    // Nothing matched: collect the calls that could have been pressed, so that the message shows
    // the choices.
    std::string seen;
    for (Button* button : buttons)
      for (const EventCall& call : button->onClick.Calls()) seen += (seen.empty() ? "" : ", ") + call.Label();
    return Fail("expected a pressable button " + std::string(c.arg.empty() ? "named " + c.op + " or " : "") +
                "calling " + c.op + "(" + c.arg + "), got " +
                (seen.empty() ? std::string("no pressable buttons") : "only " + seen));
  }
  StepOutcome operator()(const cmd::Hold& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    if (auto fail = NeedsUncoveredScreen()) return *fail;
    // This lookup has to return inactive objects as well, or a hidden button would be reported as
    // missing instead of hidden.
    GameObject* object = engine.FindObject(c.name, true);
    if (!object) return Fail("expected a button " + c.name + ", got no object of that name");
    auto* button = object->GetComponent<Button>();
    if (!button) return Fail("expected a button " + c.name + ", got an object without a Button");
    if (!button->Pressable())
      return Fail("expected button " + c.name + " pressable, got it " +
                  (button->IsActiveAndEnabled() ? "not interactable" : "hidden"));
    // The insert both tests for and records the hold. It comes after the other checks, so a
    // refused hold leaves no entry behind that would block a later one. Holds are kept by name, so
    // two objects sharing a name count as one.
    if (!runner.held_.insert(c.name).second) return Fail("expected " + c.name + " not held, got it held already");
    (void)PointerEvents::SendPointerDown(*object);
    return Pass();
  }
  StepOutcome operator()(const cmd::Release& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    // The entry goes before the object is looked up, so the hold ends even if the object has
    // vanished, and the name can be held again. Unlike Hold, this does not ask for an uncovered
    // screen: an ad that came up meanwhile does not keep the finger down.
    if (runner.held_.erase(c.name) == 0) return Fail("expected " + c.name + " held, got no hold on it");
    // A button that went away under the finger gets neither the lift nor the click.
    GameObject* object = engine.FindObject(c.name, true);
    if (!object) return Pass();
    (void)PointerEvents::SendPointerUp(*object);
    // Asked after the lift, not before: a pointer-up handler may disable or hide the button, and
    // then no click follows.
    if (auto* button = object->GetComponent<Button>(); button && button->Pressable()) (void)button->Press();
    return Pass();
  }
  StepOutcome operator()(const cmd::Slide& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    GameObject* object = engine.FindObject(c.name, true);
    if (!object) return Fail("expected a slider " + c.name + ", got no object of that name");
    auto* slider = object->GetComponent<Slider>();
    if (!slider) return Fail("expected a slider " + c.name + ", got an object without a Slider");
    // When a slider is both inactive and not interactable, the message says hidden, since activity
    // is asked about first.
    if (!slider->IsActiveAndEnabled() || !slider->interactable)
      return Fail("expected slider " + c.name + " usable, got it " +
                  (slider->IsActiveAndEnabled() ? "not interactable" : "hidden"));
    // Sets the value directly; no pointer events are sent, in contrast to Hold and Release.
    slider->SetValue(c.value);
    return Pass();
  }
  StepOutcome operator()(const cmd::Set& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    ProgressStore& store = engine.store();
    // The kind picks both the setter and the field that is read. It matters later as well: a key
    // set as int does not satisfy an ExpectValue that asks for a float.
    switch (c.value.kind) {
      case StoreValue::Kind::Int: store.SetInt(c.key, c.value.i); break;
      case StoreValue::Kind::Float: store.SetFloat(c.key, c.value.f); break;
      case StoreValue::Kind::String: store.SetString(c.key, c.value.s); break;
    }
    return Pass();
  }
  StepOutcome operator()(const cmd::ExpectScene& c) {
    std::string scene = engine.ActiveSceneName();
    if (scene == c.name) return Pass();
    return Fail("expected scene " + c.name + ", got " + (scene.empty() ? std::string("no scene") : scene));
  }
  StepOutcome operator()(const cmd::ExpectShown& c) {
    GameObject* object = engine.FindObject(c.name, true);
    if (!object) return Fail("expected " + c.name + " shown, got no object of that name");
    if (!object->ActiveInHierarchy()) return Fail("expected " + c.name + " shown, got it hidden");
    return Pass();
  }
  StepOutcome operator()(const cmd::ExpectHidden& c) {
    GameObject* object = engine.FindObject(c.name, true);
    // A missing object is a failure, not a kind of hidden, so a misspelt name cannot pass.
    if (!object) return Fail("expected " + c.name + " hidden, got no object of that name");
    if (object->ActiveInHierarchy()) return Fail("expected " + c.name + " hidden, got it shown");
    return Pass();
  }
  StepOutcome operator()(const cmd::ExpectText& c) {
    GameObject* object = engine.FindObject(c.name, true);
    if (!object) return Fail("expected text " + Quote(c.text) + " on " + c.name + ", got no object of that name");
    auto* text = object->GetComponent<Text>();
    if (!text) return Fail("expected text " + Quote(c.text) + " on " + c.name + ", got an object without a Text");
    // The whole text must match exactly, including case and spaces. Visibility is not part of this
    // check; ExpectShown covers that.
    if (text->text != c.text)
      return Fail("expected text " + Quote(c.text) + " on " + c.name + ", got " + Quote(text->text));
    return Pass();
  }
  StepOutcome operator()(const cmd::ExpectValue& c) {
    const std::string want = "expected " + c.key + " = " + Describe(c.value);
    // Entries() shows the kind a key was stored with; the typed getters would hide it.
    std::optional<StoreValue> got;
    for (auto& [key, value] : engine.store().Entries())
      if (key == c.key) got = value;
    if (!got) return Fail(want + ", got no value");
    // Kinds must agree before values are looked at, so int 1 never equals float 1. Floats then get
    // the tolerance, while ints and strings must be equal.
    bool same = got->kind == c.value.kind;
    if (same && c.value.kind == StoreValue::Kind::Float)
      same = std::fabs(static_cast<double>(got->f) - static_cast<double>(c.value.f)) <= kFloatTolerance;
    else if (same)
      same = *got == c.value;
    if (same) return Pass();
    return Fail(want + ", got " + Describe(*got));
  }
  StepOutcome operator()(const cmd::ExpectLog& c) {
    // Which lines can still be found depends on the caller: Run registers its texts with WatchLog
    // beforehand, Execute keeps recent lines with HoldLogFrom.
    const std::optional<LogLine> found = session.FindLog(c.text);
    if (c.present) {
      if (found) return Pass();
      return Fail("expected a log line containing " + Quote(c.text) + ", got none in " +
                  std::to_string(session.LogLineCount()) + " lines");
    }
    if (!found) return Pass();
    return Fail("expected no log line containing " + Quote(c.text) + ", got " + Quote(found->text) + " at " +
                Seconds(found->realTime));
  }
  StepOutcome operator()(const cmd::ExpectTimescale& c) {
    const double got = engine.clock().TimeScale();
    if (std::fabs(got - c.value) <= kFloatTolerance) return Pass();
    return Fail(fmt::format("expected timescale {}, got {}", c.value, got));
  }
  StepOutcome operator()(const cmd::Focus& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    engine.SetFocus(c.on);
    // The invariant checks, if installed, are told separately from the engine; a focus change made
    // here without this call would leave them judging by the old state. Pause does the same.
    if (auto* checks = SessionInvariants::Of(engine)) checks->SetFocus(c.on);
    return Pass();
  }
  StepOutcome operator()(const cmd::Pause& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    engine.SetPaused(c.on);
    if (auto* checks = SessionInvariants::Of(engine)) checks->SetPaused(c.on);
    return Pass();
  }
  StepOutcome operator()(const cmd::Network& c) {
    // The network belongs to the world around the game, so no running game is asked for; the same
    // goes for Remote.
    SetNetwork(engine, c.on);
    return Pass();
  }
  StepOutcome operator()(const cmd::Remote& c) {
    SetRemoteValue(engine, c.key, c.value);
    return Pass();
  }
  StepOutcome operator()(const cmd::Ad& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(engine);
    if (!sandbox) return Fail("expected the sandbox ad network, got none in this world");
    // Close and Earn act on the ad now on screen and fail without one. FailLoad and FailShow arm a
    // failure for the next attempt, so they must come before the load or show they are meant to
    // hit.
    switch (c.action) {
      case cmd::Ad::Action::Close:
        if (!sandbox->CloseShownAd()) return Fail("expected an ad on screen to close, got none");
        break;
      case cmd::Ad::Action::Earn:
        if (!sandbox->WatchShownAd()) return Fail("expected an ad on screen to watch, got none");
        break;
      case cmd::Ad::Action::FailLoad: sandbox->FailNextLoad(); break;
      case cmd::Ad::Action::FailShow: sandbox->FailNextShow(); break;
    }
    return Pass();
  }
  StepOutcome operator()(const cmd::ExpectAd& c) {
    // Indexed by the numeric value of AdWatch::AdState, so the order here must follow that enum.
    static constexpr const char* kStates[] = {"none", "loading", "loaded", "shown"};
    const AdWatch::AdState got = session.ads().StateOf(c.format);
    const char* want = c.state == cmd::ExpectAd::State::Shown    ? "shown"
                       : c.state == cmd::ExpectAd::State::Loaded ? "loaded"
                                                                 : "none";
    const char* gotName = kStates[static_cast<int>(got)];
    // An ad still loading is not there to show yet.
    const bool same = c.state == cmd::ExpectAd::State::None
                          ? got == AdWatch::AdState::None || got == AdWatch::AdState::Loading
                          : std::string_view(want) == gotName;
    if (same) return Pass();
    return Fail(fmt::format("expected ad {} {}, got {}", c.format, want, gotName));
  }
  StepOutcome operator()(const cmd::ExpectEvent& c) {
    if (session.ads().EventSent(c.name)) return Pass();
    return Fail("expected an analytics event " + Quote(c.name) + ", got none");
  }
  StepOutcome operator()(const cmd::ExpectBanner& c) {
    // Indexed by cmd::ExpectBanner::State, where Shown is 0, Hidden 1 and None 2; reordering that
    // enum means reordering this table. BannerState is mapped case by case below and so does not
    // depend on its order.
    static constexpr const char* kStates[] = {"shown", "hidden", "none"};
    const std::optional<BannerKind> kind = ParseBannerKind(c.kind);
    if (!kind) return Fail("expected a banner kind banner, adaptive or native, got " + c.kind);
    const BannerState got = BannerStateOf(engine, *kind);
    const BannerState want = c.state == cmd::ExpectBanner::State::Shown    ? BannerState::Shown
                             : c.state == cmd::ExpectBanner::State::Hidden ? BannerState::Hidden
                                                                           : BannerState::None;
    if (got == want) return Pass();
    return Fail(
        fmt::format("expected banner {} {}, got {}", c.kind, kStates[static_cast<int>(c.state)], BannerStateName(got)));
  }
  StepOutcome operator()(const cmd::ExpectOverlay& c) {
    std::string labels;
    // A label must match in full. Those passed over are gathered for the message; draws of other
    // kinds are skipped but still counted there, which tells an empty overlay from one that drew
    // no text.
    for (const OverlayDraw& draw : engine.overlay().Draws()) {
      if (draw.kind != OverlayDrawKind::Label) continue;
      if (draw.text == c.label) return Pass();
      labels += (labels.empty() ? "" : ", ") + Quote(draw.text);
    }
    return Fail("expected an overlay label " + Quote(c.label) + ", got " +
                (labels.empty()
                     ? fmt::format("no labels in {} draws of the last frame", engine.overlay().Draws().size())
                     : "only " + labels));
  }
  StepOutcome operator()(const cmd::Rate& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    GameObject* dialog = nullptr;
    for (const char* name : kRateDialogs)
      if (!dialog) dialog = engine.FindObject(name);
    if (!dialog) return Fail("expected an open rate dialog, got none");
    // Star names count from zero: 5 stars looks for "4", 1 star for "0".
    const std::string starName = std::to_string(c.stars - 1);
    // Searches below the dialog only, because a bare digit is a name that objects elsewhere could
    // share.
    auto pressable = [&](const std::string& name) -> Button* {
      GameObject* object = dialog->FindDescendant(name);
      auto* button = object ? object->GetComponent<Button>() : nullptr;
      return button && button->Pressable() ? button : nullptr;
    };
    Button* star = pressable(starName);
    if (!star) return Fail("expected a pressable star " + starName + " in " + dialog->Name() + ", got none");
    (void)star->Press();
    // Looked up after the star press, as that press may be what makes the rate button pressable.
    Button* rate = pressable("rateButton");
    if (!rate)
      return Fail("expected a pressable rateButton in " + dialog->Name() + " after star " + starName + ", got none");
    (void)rate->Press();
    return Pass();
  }
  // Both flags are needed: finished_ stops Run's loop, and quitByScript_ keeps the remaining lines
  // from being reported as cut off by the limit.
  StepOutcome operator()(const cmd::Quit&) {
    engine.Quit();
    runner.finished_ = true;
    runner.quitByScript_ = true;
    return Pass();
  }
  StepOutcome operator()(const cmd::Autoplay& c) {
    session.autoplay().SetEnabled(c.on);
    return Pass();
  }
  // The player's controls; the level must be on screen with a character in it.
  ThirdPersonController* Controller(GameObject*& player) {
    // The player is handed back even when it has no controller: Move needs the controller, Turn
    // can do without it.
    player = session.autoplay().Player();
    return player ? player->GetComponent<ThirdPersonController>() : nullptr;
  }
  StepOutcome NoPlayer(const char* what) {
    return Fail(std::string("expected a player to ") + what + ", got none in scene " + engine.ActiveSceneName());
  }
  StepOutcome operator()(const cmd::Move& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    GameObject* player = nullptr;
    ThirdPersonController* controller = Controller(player);
    if (!controller) return NoPlayer("move");
    if (c.x == 0 && c.z == 0) {
      controller->Stop();
    } else {
      controller->SetMoveInput(c.x, c.z);
    }
    return Pass();
  }
  StepOutcome operator()(const cmd::Turn& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    GameObject* player = nullptr;
    ThirdPersonController* controller = Controller(player);
    if (!player) return NoPlayer("turn");
    player->transform().Rotate({0, c.degrees, 0});
    // The camera turns with the player, as the window's turn keys do: forward is the new way.
    if (controller)
      if (FollowCamera* look = controller->followCamera.Get()) look->horizontalAngle += c.degrees;
    return Pass();
  }
  StepOutcome operator()(const cmd::Aim&) {
    if (auto fail = NeedsRunningGame()) return *fail;
    GameObject* player = session.autoplay().Player();
    if (!player) return NoPlayer("aim");
    GameObject* enemy = session.autoplay().NearestEnemy();
    if (!enemy) return Fail("expected an enemy to aim at, got none left");
    Vec3 target = enemy->transform().Position();
    // Levelled to the player's own height so the body turns without tilting: with the player at
    // height 0 and an enemy at (4, 3, 0), the point faced is (4, 0, 0).
    target.y = player->transform().Position().y;
    player->transform().LookAt(target);
    return Pass();
  }
  StepOutcome operator()(const cmd::Fire& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    // A missing gun fails the step for ceasing fire as well as for opening it.
    if (!session.autoplay().SetFiring(c.on))
      return Fail("expected a gun to fire, got none in scene " + engine.ActiveSceneName());
    return Pass();
  }
  StepOutcome operator()(const cmd::Rocket&) {
    if (auto fail = NeedsRunningGame()) return *fail;
    if (!session.autoplay().FireRocket())
      return Fail("expected a rocket launcher, got none in scene " + engine.ActiveSceneName());
    return Pass();
  }
  StepOutcome operator()(const cmd::Vehicle& c) {
    if (auto fail = NeedsRunningGame()) return *fail;
    if (!session.autoplay().SetVehicle(c.enter))
      return Fail(std::string("expected a pressable ") + (c.enter ? "Enter" : "Exit") +
                  " button (a car close by), got none");
    return Pass();
  }
  StepOutcome operator()(const cmd::Skill& c) {
    session.autoplay().SetSkill(c.value);
    return Pass();
  }
  // The window's picture: a window puts its capture in the services; a headless run has none.
  StepOutcome operator()(const cmd::Invariants& c) {
    // Installing comes first so that the lookup below finds the checks. Turning them off installs
    // nothing and merely stops the reporting of checks already there.
    if (c.on) (void)SessionInvariants::Install(engine);
    if (auto* checks = SessionInvariants::Of(engine)) checks->SetReporting(c.on);
    runner.checking_ = c.on;
    return Pass();
  }
  StepOutcome operator()(const cmd::Screenshot& c) {
    auto* capture = engine.services().Find<ScreenCapture>();
    if (!capture) return Fail("expected a window to take a screenshot (zorv play --window), got a headless run");
    // Capture gives back an error text on failure and nothing on success, hence the inverted look
    // of this test.
    if (auto error = capture->Capture(c.file)) return Fail("expected screenshot " + c.file + " written, got " + *error);
    return Pass();
  }
};

// Reads a violation already recorded instead of testing anything itself, so a promise broken
// midway through a long wait is reported, with its own time, against that wait's line. Run calls
// this after each step that passed; Execute does not, so its caller has to.
StepOutcome ScenarioRunner::CheckInvariants() {
  if (!checking_) return Pass();
  const SessionInvariants* checks = SessionInvariants::Of(session_.engine());
  if (!checks) return Pass();
  const std::optional<InvariantViolation>& violation = checks->Violation();
  if (!violation) return Pass();
  const InvariantViolation& v = *violation;
  return Fail(fmt::format("expected invariant {} to hold, got it broken at {:.3f} s: {}", v.name, v.time, v.detail));
}

StepOutcome ScenarioRunner::Execute(const ScenarioCommand& command) {
  // Commands typed one by one are not known ahead: `expect log` sees at least every line since
  // the previous command began.
  session_.HoldLogFrom(previousStart_);
  previousStart_ = session_.LogLineCount();
  return Perform(command);
}

StepOutcome ScenarioRunner::Perform(const ScenarioCommand& command) {
  Visitor visitor{*this, session_, session_.engine()};
  return std::visit(visitor, command);
}

// Stops at the first failing step, with exit code 1 and a FILE:LINE message. Reaching the time
// limit is not a failure: the outcome then lists the lines that were cut short or never started.
RunOutcome ScenarioRunner::Run(const Scenario& scenario) {
  // A script's log checks are known up front: they are answered for the whole run.
  for (const ScenarioStep& step : scenario.steps)
    if (const auto* expect = std::get_if<cmd::ExpectLog>(&step.command)) session_.WatchLog(expect->text);
  RunOutcome outcome;
  for (const ScenarioStep& step : scenario.steps) {
    // Tested before a step, not after one, so the step that set finished_ still gets its invariant
    // check and its entry below.
    if (finished_) break;
    StepOutcome result = Perform(step.command);
    // Counted before the result is judged, so a failing step is included, and the total is also
    // the index of the first step not started.
    ++outcome.stepsRun;
    // A step's own failure takes precedence; a broken invariant is looked for only when the step
    // passed.
    if (result.ok) result = CheckInvariants();
    if (!result.ok) {
      outcome.exitCode = 1;
      outcome.message = scenario.file + ":" + std::to_string(step.line) + ": " + result.message;
      return outcome;
    }
    // A time step the limit cut short did not do what its line asked.
    if (finished_ && !quitByScript_) outcome.linesNotRun.push_back(step.line);
  }
  // Adds the steps never started. With six steps and the limit hit in the third, stepsRun is 3 and
  // the loop above has listed the third line; indexes 3, 4 and 5 follow here, making four lines in
  // all.
  for (std::size_t i = outcome.stepsRun; finished_ && !quitByScript_ && i < scenario.steps.size(); ++i)
    outcome.linesNotRun.push_back(scenario.steps[i].line);
  outcome.stoppedAtLimit = !outcome.linesNotRun.empty();
  outcome.quitByScript = quitByScript_;
  return outcome;
}

}  // namespace zorv
