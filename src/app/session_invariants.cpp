/*
 * Gathers the results of several live checks, on rewards, full-screen ads, saved progress, frozen
 * screens, log errors and memory, and keeps the earliest violation. Engine events reach the checks
 * through Observe as they are sent, while ServicePhase feeds them time and, about once a second, a
 * look at the screen. Both paths end in Collect, which moves the earliest finding into first_.
 * Finish belongs after the game has quit, since it compares the store as it then stands.
 */
#include "app/session_invariants.h"

#include <string>

#include "app/session_state.h"
#include "platform/engine/engine.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/progress_store.h"

namespace zorv {

namespace {
// Error lines that report a fault of the surroundings the world was told to make (a remote
// fetch that throws): the game saying so is right.
constexpr const char* kOutsideFaults[] = {"Remote configuration fetch could not be started"};

// The whole text must match: a line that merely contains one of the known messages still counts as
// an error.
bool OutsideFault(const std::string& text) {
  for (const char* fault : kOutsideFaults)
    if (text == fault) return true;
  return false;
}
}  // namespace

// The listener is added in the body, once the members exist, so an event cannot reach a check that
// is not yet built.
SessionInvariants::SessionInvariants(Engine& engine)
    : engine_(engine), progress_(std::make_unique<ProgressInvariant>(engine.store().Entries())) {
  listener_ = engine_.events().AddListener([this](const EngineEvent& event) { Observe(event); });
}

// The listener holds a bare this pointer, so it has to go before the object does, and the engine
// must still be alive here.
SessionInvariants::~SessionInvariants() { engine_.events().RemoveListener(listener_); }

// A second call hands back the installed instance, which keeps its findings and avoids a second
// listener.
SessionInvariants& SessionInvariants::Install(Engine& engine) {
  if (SessionInvariants* found = Of(engine)) return *found;
  return engine.services().Emplace<SessionInvariants>(engine);
}

SessionInvariants* SessionInvariants::Of(Engine& engine) { return engine.services().Find<SessionInvariants>(); }

void SessionInvariants::Observe(const EngineEvent& event) {
  const double now = engine_.clock().RealTime();
  if (event.type == "log" && event.Text("level") == "error") {
    const std::string text = event.Text("text");
    // own_ keeps the first finding only, so later error lines do not replace it.
    if (!own_ && !OutsideFault(text)) {
      if (text.starts_with("Exception: "))
        own_ = InvariantViolation{kNoException, now, text};
      else
        own_ = InvariantViolation{kNoErrorLine, now, text};
    }
  }
  reward_.Observe(event, now);
  fullScreen_.Observe(event, now);
  progress_->Observe(event, now);
  Collect();
}

void SessionInvariants::ServicePhase(Engine& engine) {
  const double now = engine.clock().RealTime();
  reward_.Advance(now);
  progress_->Advance(now);
  // The next look is counted from now, not from the missed due time: after a look at 3.4 the next
  // is due at 4.4, and a long stall brings one look, not a burst.
  if (now >= nextSample_) {
    nextSample_ = now + kSampleEvery;
    const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(engine);
    ScreenSample sample;
    sample.timeScale = engine.clock().TimeScale();
    sample.fullScreenAd = sandbox && sandbox->ShowsAd();
    sample.away = unfocused_ || paused_;
    sample.scene = engine.ActiveSceneName();
    // Counting buttons walks the tree: only when nothing else explains a frozen screen.
    sample.pressable = sample.fullScreenAd || sample.away ? 0 : PressableButtons(engine).size();
    wayOn_.Sample(sample, now);
    // Exactly 20000 passes and 20001 fails. If both counts are over, the components are reported,
    // as own_ is then taken.
    if (!own_ && engine.ComponentCount() > kMaxComponents)
      own_ = InvariantViolation{kSessionMemoryBounded, now,
                                std::to_string(engine.ComponentCount()) + " live components, over 20000"};
    if (!own_ && engine.scheduler().Count() > kMaxSequences)
      own_ = InvariantViolation{kSessionMemoryBounded, now,
                                std::to_string(engine.scheduler().Count()) + " waiting timed sequences, over 20000"};
  }
  Collect();
}

void SessionInvariants::Finish(const std::filesystem::path& storeFile) {
  const double now = engine_.clock().RealTime();
  // One reading serves both comparisons below, so the events and the reloaded file are held
  // against the same entries.
  const StoreEntries atQuit = engine_.store().Entries();
  if (!own_) own_ = CheckStoreAgrees(progress_->LastWritten(), atQuit, now);
  if (!own_ && !storeFile.empty() && engine_.store().IsPersistent()) {
    ProgressStore reloaded;
    if (reloaded.Open(storeFile)) own_ = CheckReloadKeeps(atQuit, reloaded.Entries(), now);
  }
  Collect();
}

void SessionInvariants::Collect() {
  using Seen = const std::optional<InvariantViolation>*;
  for (Seen v :
       {Seen(&own_), &reward_.Violation(), &fullScreen_.Violation(), &progress_->Violation(), &wayOn_.Violation()}) {
    // The comparison is strict, so on equal times the finding already held stays: with one at
    // 12.0, another at 12.0 changes nothing and one at 11.5 replaces it.
    if (*v && (!first_ || (*v)->time < first_->time)) first_ = **v;
  }
}

}  // namespace zorv
