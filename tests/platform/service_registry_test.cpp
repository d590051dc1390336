// Services belong to one Engine: made there, run in its service phase, gone with it.
#include "platform/engine/service_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "log_capture.h"
#include "platform/engine/engine.h"
#include "platform/world/physics.h"
#include "platform/world/screen.h"

namespace zorv {
namespace {

using Strings = std::vector<std::string>;

// A bare value without a phase or a journal, to tell a service that was kept from one made anew.
struct Counter {
  int n = 0;
};

// Notes its phases and its end in a journal that outlives the engine.
class Noted : public FrameService {
 public:
  Noted(Strings& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  ~Noted() override { journal_.push_back(name_ + ".end"); }
  // The name is noted before onPhase is called, so a callback that throws still leaves its turn in
  // the journal.
  void ServicePhase(Engine&) override {
    journal_.push_back(name_);
    if (onPhase) onPhase();
  }
  std::function<void()> onPhase;

 private:
  Strings& journal_;
  std::string name_;
};

// Services are kept by type, so a new tag gives another slot with the same behaviour, and the same
// tag again replaces the one before.
template <int kTag>
struct Tagged : Noted {
  using Noted::Noted;
};

// Not a FrameService, so it gets no phase; it notes its end to show that the order of destruction
// covers such services too.
struct Plain {
  explicit Plain(Strings& j) : journal(j) {}
  ~Plain() { journal.push_back("plain.end"); }
  Strings& journal;
};

TEST(ServiceRegistryTest, ServicesEndWithTheirEngineNewestFirstAndANewEngineStartsWithNone) {
  // Declared before the engine and so destroyed after it, because the services still write their
  // ends here while the engine goes down.
  Strings journal;
  std::optional<Engine> engine;
  engine.emplace();
  engine->services().Emplace<Tagged<1>>(journal, "a");
  engine->services().Emplace<Plain>(journal);
  engine->services().Emplace<Tagged<2>>(journal, "b");
  engine->services().GetOrCreate<Counter>().n = 5;
  Screen::SetSize(640, 480);
  // Asking twice for one engine's physics has to give the same object, not a second one.
  Physics* first = &Physics::Of(*engine);
  EXPECT_EQ(&Physics::Of(*engine), first);
  engine.reset();
  // Three of the services note their end, in the reverse of the order a, plain, b; the Counter and
  // the physics leave no entry.
  EXPECT_EQ(journal, (Strings{"b.end", "plain.end", "a.end"}));

  engine.emplace();
  // This comes before GetOrCreate on purpose: Find makes nothing, while the next line makes a
  // fresh Counter with n back at 0.
  EXPECT_EQ(engine->services().Find<Counter>(), nullptr);
  EXPECT_EQ(engine->services().GetOrCreate<Counter>().n, 0);
  EXPECT_EQ(engine->services().Find<Tagged<1>>(), nullptr);
  // The 640 x 480 set above went with the first engine.
  EXPECT_EQ(Screen::Width(), Screen::kDefaultWidth);
  EXPECT_EQ(Screen::Height(), Screen::kDefaultHeight);
}

TEST(ServiceRegistryTest, FrameServicesRunEachFrameInRegistrationOrder) {
  Strings journal;
  Engine engine;
  engine.services().Emplace<Tagged<1>>(journal, "a");
  engine.services().Emplace<Counter>();  // not a frame service
  engine.services().Emplace<Tagged<2>>(journal, "b");
  engine.services().Emplace<Tagged<3>>(journal, "c");
  engine.RunFrames(2);
  EXPECT_EQ(journal, (Strings{"a", "b", "c", "a", "b", "c"}));

  // A replaced one counts as made now: it runs last from then on.
  journal.clear();
  engine.services().Emplace<Tagged<1>>(journal, "a2");
  // Outside a phase the replaced service ends at once, within Emplace.
  EXPECT_EQ(journal, (Strings{"a.end"}));
  journal.clear();
  engine.RunFrame();
  EXPECT_EQ(journal, (Strings{"b", "c", "a2"}));
}

TEST(ServiceRegistryTest, ServicesMadeOrReplacedDuringThePhaseWaitForTheNextFrame) {
  Strings journal;
  Engine engine;
  auto& a = engine.services().Emplace<Tagged<1>>(journal, "a");
  engine.services().Emplace<Tagged<2>>(journal, "b");
  bool once = true;
  // Acts in the first frame only, as std::exchange gives true once and false from then on.
  // Otherwise b2 and c would be replaced again in the second frame and miss their turn there too.
  a.onPhase = [&] {
    if (!std::exchange(once, false)) return;
    engine.services().Emplace<Tagged<2>>(journal, "b2");  // replaces b before its turn
    engine.services().Emplace<Tagged<3>>(journal, "c");
  };
  engine.RunFrame();
  EXPECT_EQ(journal, (Strings{"a", "b.end"})) << "the old b is skipped, then ends after the phase";
  journal.clear();
  engine.RunFrame();
  // b2 was made before c in the last phase, so it also runs before it.
  EXPECT_EQ(journal, (Strings{"a", "b2", "c"}));
}

TEST(ServiceRegistryTest, AThrowingServiceIsLoggedAndTheOthersStillRun) {
  Strings journal;
  Engine engine;
  testing_support::LogCapture capture(engine.log(), testing_support::LogCapture::Keep::Errors);
  auto& errors = capture.lines;
  engine.services().Emplace<Tagged<1>>(journal, "a").onPhase = [] { throw std::runtime_error("boom"); };
  engine.services().Emplace<Tagged<2>>(journal, "b");
  engine.RunFrames(2);
  EXPECT_EQ(journal, (Strings{"a", "b", "a", "b"}));
  // One line for each of the two frames, as a service stays registered after it throws. The type
  // is named without its namespace.
  EXPECT_EQ(errors, (Strings(2, "Exception: boom in the service phase of Tagged<1>")));
}

struct Greeter {
  virtual ~Greeter() = default;
  [[nodiscard]] virtual std::string Hello() const { return "real"; }
};
struct ScriptedGreeter : Greeter {
  [[nodiscard]] std::string Hello() const override { return "scripted"; }
};

TEST(ServiceRegistryTest, ADoubleStandsInUnderItsInterface) {
  Engine engine;
  EXPECT_EQ(engine.services().GetOrCreate<Greeter>().Hello(), "real");
  // Kept under the type given to Set and not under the object's own: it takes the place of the
  // real Greeter, cannot be found as ScriptedGreeter, and the count stays at 1.
  engine.services().Set<Greeter>(std::make_unique<ScriptedGreeter>());
  EXPECT_EQ(engine.services().Find<Greeter>()->Hello(), "scripted");
  EXPECT_EQ(engine.services().Find<ScriptedGreeter>(), nullptr);
  EXPECT_EQ(engine.services().Count(), 1u);
}

// A pointer found before stays good while the serial holds: every put, replacement and clearing moves it.
TEST(ServiceRegistryTest, TheSerialMovesWithEveryChangeOfServices) {
  Engine engine;
  ServiceRegistry& services = engine.services();
  auto serial = services.Serial();
  // Compares with the serial noted at the last call and then notes the present one, so a call
  // answers only for the steps since the call before.
  auto changed = [&] {
    const bool moved = services.Serial() != serial;
    serial = services.Serial();
    return moved;
  };
  services.Set<Greeter>(std::make_unique<ScriptedGreeter>());
  EXPECT_TRUE(changed());
  EXPECT_NE(services.Find<Greeter>(), nullptr);
  EXPECT_FALSE(changed());      // a lookup changes nothing
  services.Emplace<Greeter>();  // a plain one in its place
  EXPECT_TRUE(changed());
  services.Clear();
  EXPECT_TRUE(changed());
}

TEST(ServiceRegistryTest, ScreenWithoutARunningEngineReadsTheDefaultPhone) {
  // With no engine alive this size is not kept, and the reads below give the defaults.
  Screen::SetSize(10, 10);
  EXPECT_EQ(Screen::Width(), Screen::kDefaultWidth);
  EXPECT_EQ(Screen::Density(), Screen::kDefaultDensity);
}

// Notes the engine's moments for services beside a component's own hooks.
class Hooked : public ServiceHooks {
 public:
  Hooked(Strings& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  void OnFrameStart(Engine&) override { Note("frame start"); }
  void OnOverlayBegin(Engine&) override { Note("overlay begin"); }
  // The note comes before the callback, so a frame end that throws is still in the journal.
  void OnFrameEnd(Engine&) override {
    Note("frame end");
    if (onFrameEnd) onFrameEnd();
  }
  void OnPause(Engine&) override { Note("pause"); }
  void OnQuit(Engine&) override { Note("quit"); }
  std::function<void()> onFrameEnd;

 private:
  void Note(const std::string& what) { journal_.push_back(name_ + what); }
  Strings& journal_;
  std::string name_;
};

// Gives hooked services types of their own, so that two can be registered side by side.
template <int kTag>
struct HookedAs : Hooked {
  using Hooked::Hooked;
};

class HookWatcher : public Component {
 public:
  // Must point at a journal before the first frame, since the hooks write through it directly.
  Strings* journal = nullptr;
  void OnUpdate() override { journal->push_back("update"); }
  void OnOverlay() override { journal->push_back("overlay"); }
  void OnApplicationPause(bool paused) override { journal->push_back(paused ? "pause hook" : "resume hook"); }
  void OnApplicationQuit() override { journal->push_back("quit hook"); }
};

TEST(ServiceHooksTest, EachComesAtItsPlaceInTheFrameAndAfterTheComponentsHooks) {
  Strings journal;
  Engine engine;
  engine.CreateObject("o").AddComponent<HookWatcher>().journal = &journal;
  engine.services().Emplace<Hooked>(journal, "");
  engine.RunFrame();
  // Within a frame the service is called ahead of the component, at the start and again before the
  // overlay; for pause and quit below, the component's hook goes first.
  EXPECT_EQ(journal, (Strings{"frame start", "update", "overlay begin", "overlay", "frame end"}));
  journal.clear();
  engine.SetPaused(true);
  engine.SetPaused(false);
  engine.Quit();
  EXPECT_EQ(journal, (Strings{"pause hook", "pause", "resume hook", "quit hook", "quit"})) << "a resume is no pause";
}

TEST(ServiceHooksTest, AThrowingHookIsLoggedAndTheNextServiceStillGetsItsCall) {
  Strings journal, errors;
  Engine engine;
  engine.log().AddListener([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) errors.emplace_back(text);
  });
  engine.services().Emplace<HookedAs<1>>(journal, "a ").onFrameEnd = [] { throw std::runtime_error("boom"); };
  engine.services().Emplace<HookedAs<2>>(journal, "b ");
  engine.RunFrame();
  EXPECT_EQ(journal, (Strings{"a frame start", "b frame start", "a overlay begin", "b overlay begin", "a frame end",
                              "b frame end"}));
  // Logged with the name of the hook, where a throw in ServicePhase is logged as the service
  // phase.
  EXPECT_EQ(errors, (Strings{"Exception: boom in OnFrameEnd of HookedAs<1>"}));
}

TEST(ServiceHooksTest, AServiceMadeDuringAHookGetsTheNextOne) {
  Strings journal;
  Engine engine;
  engine.services().Emplace<HookedAs<1>>(journal, "a ").onFrameEnd = [&] {
    // The check keeps b to a single making. Without it the end of the second frame would replace b
    // while the frame ends are still being called.
    if (!engine.services().Find<HookedAs<2>>()) engine.services().Emplace<HookedAs<2>>(journal, "b ");
  };
  engine.RunFrame();
  // b exists by now, but this round of frame ends passes it by; its first call is the start of the
  // next frame.
  EXPECT_EQ(journal.back(), "a frame end");
  journal.clear();
  engine.RunFrame();
  EXPECT_EQ(journal, (Strings{"a frame start", "b frame start", "a overlay begin", "b overlay begin", "a frame end",
                              "b frame end"}));
}

}  // namespace
}  // namespace zorv
