// Rewards exactly once: random rewarded requests, each followed by whatever an ad network may do
// (duplicated earned and closed callbacks, closed without opening, earned after closed,
// callbacks of destroyed objects, callbacks from another thread) while the player declines or
// the game pauses, and after each one: exactly one outcome, to the screen on show, true only if
// the shown ad raised its earned callback.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ads/support/rewarded_flow_fixture.h"

namespace zorv {
namespace {

using testing_support::RewardedFlow;
using testing_support::ScriptedAdCore;
using testing_support::ScriptedFormat;

constexpr std::uint64_t kSeed = 0x5EED10;
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// Sanitized builds run some ten times slower; a tenth still crosses threads thousands of times.
constexpr int kSequences = 10'000;
#else
constexpr int kSequences = 100'000;
#endif

// A thread of the "SDK's own": callbacks handed to it are raised there, in order, while the
// main thread goes on running frames, as a real network's thread would.
class CallbackThread {
 public:
  CallbackThread() : thread_([this] { Loop(); }) {}
  ~CallbackThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Post(std::function<void()> fn) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(fn));
    }
    wake_.notify_all();
  }
  // Waits until everything posted has been raised.
  void Settle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      std::function<void()> fn = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      fn();
      lock.lock();
      busy_ = false;
      idle_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

class Driver {
 public:
  Driver(RewardedFlow& flow, Engine& engine, std::uint64_t seed) : flow_(flow), engine_(engine), random_(seed) {}

  int granted = 0, refused = 0;  // how the sequences ended, so a run that never pays shows

  // One request from asking to its settled outcome; "" when every property held.
  std::string Sequence(int index) {
    const bool inGameplay = Chance(0.3);
    flow_.menuObject->SetActive(!inGameplay);
    flow_.hudObject->SetActive(inGameplay);
    const std::size_t coresBefore = flow_.sdk->cores.size();
    earned_ = false;
    std::ostringstream trace;

    MaybePause(trace);
    if (Chance(0.05)) {
      trace << "offline;";
      flow_.device->SetReachability(NetworkReachability::NotReachable);
    }
    if (Chance(0.3)) {
      trace << "ask rewarded;";
      flow_.ad->ShowAd(AdType::REWARDED);
    } else {
      trace << "ask;";
      flow_.ad->ShowAd(AdType::REWARDED_INTERSTITIAL);
      Frames();
      if (Chance(0.1)) {
        trace << "decline;";
        flow_.panel->Decline();
      } else {
        trace << "accept;";
        flow_.panel->Accept();
      }
    }
    Frames();
    LoadOutcomes(coresBefore, trace);
    MaybePause(trace);
    flow_.RunCounterOut();
    LateLoads(trace);
    if (std::shared_ptr<ScriptedAdCore> shown = flow_.TakeShown()) {
      trace << "shown " << static_cast<int>(shown->format) << ";";
      PlayShown(shown, trace);
    }
    OldObjects(trace);
    thread_.Settle();
    engine_.RunSeconds(0.6);
    engine_.clock().SetTimeScale(1);
    Trim();

    const std::vector<bool> outcomes = flow_.Outcomes();
    const std::size_t onScreen = (inGameplay ? flow_.hud->outcomes : flow_.menu->outcomes).size();
    flow_.menu->outcomes.clear();
    flow_.hud->outcomes.clear();
    flow_.device->SetReachability(NetworkReachability::ViaLocalNetwork);
    auto fail = [&](const char* what) {
      return "sequence " + std::to_string(index) + ": " + what + " [" + trace.str() + "]";
    };
    if (outcomes.size() != 1) return fail(outcomes.empty() ? "no outcome" : "more than one outcome");
    if (outcomes[0] && !earned_) return fail("rewarded without an earned callback");
    if (onScreen != 1) return fail("the outcome went to the wrong screen");
    if (flow_.ad->RewardOutcomePending()) return fail("the request is still open");
    ++(outcomes[0] ? granted : refused);
    return {};
  }

 private:
  bool Chance(double p) { return static_cast<double>(random_() >> 11) * 0x1.0p-53 < p; }
  int Pick(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
  void Frames() {
    for (int n = Pick(3); n > 0; --n) engine_.RunFrame();
  }
  void MaybePause(std::ostringstream& trace) {
    if (!Chance(0.15)) return;
    const bool pause = engine_.clock().TimeScale() == 1.0;
    trace << (pause ? "pause;" : "resume;");
    engine_.clock().SetTimeScale(pause ? 0.0001 : 1.0);
  }
  // Raises on the main thread or, now and then, on the SDK's own (concurrently with the frames
  // that follow, so the order across the two threads varies).
  void Raise(const std::function<void()>& fn) {
    if (Chance(0.1)) thread_.Post(fn);
    else fn();
  }

  void LoadOutcomes(std::size_t coresBefore, std::ostringstream& trace) {
    for (std::size_t i = coresBefore; i < flow_.sdk->cores.size(); ++i) {
      std::shared_ptr<ScriptedAdCore> core = flow_.sdk->cores[i];
      if (core->format != ScriptedFormat::Rewarded) continue;
      const int roll = Pick(10);
      trace << "rewarded load " << roll << ";";
      if (roll < 6) Raise([core] { core->RaiseLoaded(); });
      else if (roll < 8) Raise([core] { core->RaiseFailedToLoad(); });
      else late_.push_back(core);  // completes after the countdown
      if (roll == 0) Raise([core] { core->RaiseLoaded(); });
      Frames();
    }
    while (!flow_.sdk->pendingInterstitialLoads.empty() && !Chance(0.15)) {
      const bool fill = Chance(0.75);
      trace << "interstitial load " << fill << ";";
      flow_.sdk->CompleteRewardedInterstitialLoad(fill);
      Frames();
    }
  }

  void LateLoads(std::ostringstream& trace) {
    for (const std::shared_ptr<ScriptedAdCore>& core : late_) {
      const bool fill = Chance(0.5);
      trace << "late rewarded load " << fill << ";";
      if (fill) Raise([core] { core->RaiseLoaded(); });
      else Raise([core] { core->RaiseFailedToLoad(); });
    }
    late_.clear();
    Frames();
  }

  void PlayShown(const std::shared_ptr<ScriptedAdCore>& shown, std::ostringstream& trace) {
    enum Step { Opening, Earned, Closed, FailedToShow, Paid };
    static const std::vector<std::vector<Step>> kPlays = {
        {Opening, Paid, Earned, Closed},  // watched
        {Opening, Closed},                // closed early
        {Closed},                         // closed without opening
        {Opening, Closed, Earned},        // earned after closed
        {Opening, FailedToShow},
        {FailedToShow},
        {Earned, Opening, Closed},
    };
    std::vector<Step> steps = kPlays[static_cast<std::size_t>(Pick(static_cast<int>(kPlays.size())))];
    for (int extra = Pick(3); extra > 0; --extra) {
      const Step dup = Chance(0.5) ? Earned : Closed;
      steps.insert(steps.begin() + Pick(static_cast<int>(steps.size()) + 1), dup);
    }
    for (Step step : steps) {
      trace << "step " << step << ";";
      switch (step) {
        case Opening: Raise([shown] { shown->RaiseOpening(); }); break;
        case Earned:
          earned_ = true;
          Raise([shown] { shown->RaiseEarned(); });
          break;
        case Closed: Raise([shown] { shown->RaiseClosed(); }); break;
        case FailedToShow: Raise([shown] { shown->RaiseFailedToShow(); }); break;
        case Paid: Raise([shown] { shown->RaisePaid(); }); break;
      }
      MaybePause(trace);
      if (Chance(0.5)) Frames();
      if (Chance(0.1)) engine_.RunSeconds(0.3);  // a late repeat after the decision
    }
  }

  // Objects the controller has destroyed raise nothing, whatever they are asked.
  void OldObjects(std::ostringstream& trace) {
    if (flow_.sdk->cores.size() < 2 || !Chance(0.2)) return;
    std::shared_ptr<ScriptedAdCore> old = flow_.sdk->cores[static_cast<std::size_t>(Pick(static_cast<int>(flow_.sdk->cores.size()) - 1))];
    if (!old->destroyed) return;
    trace << "old object;";
    Raise([old] {
      old->RaiseEarned();
      old->RaiseClosed();
      old->RaiseLoaded();
    });
  }

  // Keeps the double's list short: destroyed objects that no test step reaches again.
  void Trim() {
    auto& cores = flow_.sdk->cores;
    if (cores.size() < 16) return;
    std::vector<std::shared_ptr<ScriptedAdCore>> kept;
    for (std::size_t i = 0; i < cores.size(); ++i)
      if (!cores[i]->destroyed || i + 4 >= cores.size()) kept.push_back(cores[i]);
    cores.swap(kept);
  }

  RewardedFlow& flow_;
  Engine& engine_;
  std::mt19937_64 random_;
  CallbackThread thread_;
  bool earned_ = false;
  std::vector<std::shared_ptr<ScriptedAdCore>> late_;
};

TEST(RewardExactlyOnceTest, EveryRequestEndsInExactlyOneOutcomeThroughRandomCallbackSequences) {
  EngineSettings settings;
  settings.frameStep = 0.125;  // coarse frames keep the runs affordable; every wait is a multiple
  Engine engine(settings);
  RewardedFlow flow(engine);
  flow.ad->showLogs = false;
  Driver driver(flow, engine, kSeed);

  int failures = 0;
  for (int i = 0; i < kSequences; ++i) {
    const std::string failure = driver.Sequence(i);
    if (failure.empty()) continue;
    ++failures;
    if (failures <= 5) ADD_FAILURE() << failure;
  }
  EXPECT_EQ(failures, 0);
  std::printf("granted %d refused %d\n", driver.granted, driver.refused);
  EXPECT_GT(driver.granted, kSequences / 10);
  EXPECT_GT(driver.refused, kSequences / 10);
}

}  // namespace
}  // namespace zorv
