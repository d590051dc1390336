// Rewards exactly once, in both directions: random rewarded requests, each followed by whatever
// an ad network may do (duplicated earned and closed callbacks, closed without opening, earned
// before opening or just after the close, failed shows, late earned callbacks of older ads,
// callbacks from another thread) and whatever the player does meanwhile (declines, asks again
// during the question, the countdown, the ad or its decision, declines a second question,
// leaves the asking screen, pauses, comes back to the game) while the game asks for other
// full-screen ads. After each one: a request whose screen stayed got exactly one outcome, true
// exactly when its shown ad earned in time; a left screen got none and no ad was shown for it;
// every other full-screen occasion meanwhile was skipped and touched no other ad.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/game_object.h"
#include "rewarded_flow_fixture.h"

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
// main thread goes on, as a real network's thread would.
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
  Driver(RewardedFlow& flow, Engine& engine, std::uint64_t seed) : flow_(flow), engine_(engine), random_(seed) {
    engine_.events().AddListener([this](const EngineEvent& e) {
      if (e.type == "skip") ++skips_;
    });
    // A loaded interstitial waits the whole time: no occasion during a request may show,
    // destroy or reload it. The start-up's own loads are over first.
    engine_.RunSeconds(8);
    flow_.Online();
    flow_.ad->ANDROID_Interstitial = "interstitial-unit";
    counter_ = &engine_.CreateObject("AdsCounterPanel");
    counter_->SetActive(false);
    flow_.ad->AdsCounterPanel = counter_->GetHandle();
    flow_.ad->RequestAndLoadInterstitialAd();
    interstitial_ = flow_.sdk->Latest(ScriptedFormat::Interstitial);
    interstitial_->RaiseLoaded();
    engine_.RunFrame();
  }

  int granted = 0, refused = 0, left = 0;  // how the sequences ended, so a run that never pays shows

  // One request from asking to its settled outcome; "" when every property held.
  std::string Sequence(int index) {
    const bool inGameplay = Chance(0.3);
    GameObject* asker = inGameplay ? flow_.hudObject : flow_.menuObject;
    flow_.menuObject->SetActive(!inGameplay);
    flow_.hudObject->SetActive(inGameplay);
    const std::size_t coresBefore = flow_.sdk->cores.size();
    occasions_ = skips_ = 0;
    counterSeen_ = false;
    std::ostringstream trace;
    Play play;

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
      Meanwhile(trace);
      Frames();
      if (CanLeave() && Chance(0.05)) return Leave(asker, index, trace);
      if (Chance(0.1)) {
        trace << "decline;";
        flow_.panel->Decline();
      } else {
        trace << "accept;";
        flow_.panel->Accept();
      }
    }
    Frames();
    Meanwhile(trace);
    LoadOutcomes(coresBefore, trace);
    MaybePause(trace);
    if (CanLeave() && Chance(0.04)) return Leave(asker, index, trace);
    flow_.RunCounterOut();
    LateLoads(trace);
    if (std::shared_ptr<ScriptedAdCore> shown = flow_.TakeShown()) {
      trace << "shown " << static_cast<int>(shown->format) << ";";
      play = PlayShown(shown, trace);
      shownBefore_.push_back(shown);
    }
    OldObjects(trace);
    thread_.Settle();
    engine_.RunSeconds(0.6);
    engine_.clock().SetTimeScale(1);
    Trim();

    const std::vector<bool> outcomes = flow_.Outcomes();
    const std::size_t onScreen = (inGameplay ? flow_.hud->outcomes : flow_.menu->outcomes).size();
    Reset();
    auto fail = [&](const std::string& what) {
      return "sequence " + std::to_string(index) + ": " + what + " [" + trace.str() + "]";
    };
    if (outcomes.size() != 1) return fail(outcomes.empty() ? "no outcome" : "more than one outcome");
    if (outcomes[0] && !play.earnedInTime) return fail("rewarded without an ad earned in time");
    if (!outcomes[0] && play.earnedInTime) return fail("an ad earned in time paid nothing");
    if (onScreen != 1) return fail("the outcome went to the wrong screen");
    if (flow_.ad->RewardOutcomePending()) return fail("the request is still open");
    if (std::string other = OtherAdsUntouched(); !other.empty()) return fail(other);
    ++(outcomes[0] ? granted : refused);
    return {};
  }

 private:
  struct Play {
    bool earnedInTime = false;  // an earned callback of the shown ad before its decision could run
  };

  bool Chance(double p) { return static_cast<double>(random_() >> 11) * 0x1.0p-53 < p; }
  int Pick(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
  void Frames() {
    for (int n = Pick(3); n > 0; --n) {
      engine_.RunFrame();
      counterSeen_ = counterSeen_ || counter_->ActiveSelf();
    }
  }
  void MaybePause(std::ostringstream& trace) {
    if (!Chance(0.15)) return;
    const bool pause = engine_.clock().TimeScale() == 1.0;
    trace << (pause ? "pause;" : "resume;");
    engine_.clock().SetTimeScale(pause ? 0.0001 : 1.0);
  }
  // Raises on the main thread or, now and then, on the SDK's own (concurrently with what the
  // main thread does next, so the order across the two threads varies). `settle`: wait for it
  // before time moves on, for callbacks whose timing decides the outcome.
  void Raise(const std::function<void()>& fn, bool settle = false) {
    if (!Chance(0.1)) return fn();
    thread_.Post(fn);
    if (settle) thread_.Settle();
  }

  // What the player and the game may do while a request is open: ask again (and decline a
  // second question if one opened), ask for other full-screen ads, leave and come back.
  void Meanwhile(std::ostringstream& trace) {
    if (!flow_.ad->RewardOutcomePending()) return;
    if (Chance(0.2)) {
      trace << "ask again;";
      const bool panelBefore = flow_.ad->RewardConfirmationPanel->ActiveSelf();
      flow_.ad->ShowAd(Chance(0.5) ? AdType::REWARDED_INTERSTITIAL : AdType::REWARDED);
      if (!panelBefore && flow_.ad->RewardConfirmationPanel->ActiveSelf() && Chance(0.7)) {
        trace << "decline the second question;";
        flow_.panel->Decline();
      }
    }
    if (Chance(0.3)) {
      const AdType occasion = Chance(0.4) ? AdType::INTERSTITIAL : Chance(0.5) ? AdType::STATIC : AdType::OPEN_AD;
      trace << "occasion " << static_cast<int>(occasion) << ";";
      ++occasions_;
      flow_.ad->ShowAd(occasion);
    }
    if (Chance(0.1)) {
      trace << "away and back;";
      engine_.SetFocus(false);
      engine_.SetFocus(true);
    }
  }

  // The asking screen goes (Home, Next, a level chosen) before an ad was shown for it.
  [[nodiscard]] bool CanLeave() const {
    if (!flow_.ad->RewardOutcomePending()) return false;
    for (const auto& core : flow_.sdk->cores)
      if (core->shows > 0 && !core->taken) return false;
    return true;
  }
  std::string Leave(GameObject* asker, int index, std::ostringstream& trace) {
    trace << "leave;";
    asker->SetActive(false);
    Frames();
    engine_.RunFrame();
    (void)flow_.sdk->CompleteRewardedInterstitialLoad(true);
    thread_.Settle();
    engine_.RunSeconds(RewardedFlow::kCounterSeconds + 0.6);
    engine_.clock().SetTimeScale(1);
    const bool shown = flow_.TakeShown() != nullptr;
    const std::size_t outcomes = flow_.Outcomes().size();
    const bool open = flow_.ad->RewardOutcomePending();
    const bool panels = flow_.ad->RewardConfirmationPanel->ActiveSelf() || flow_.ad->RewardAdsCounter->ActiveSelf();
    Reset();
    auto fail = [&](const std::string& what) {
      return "sequence " + std::to_string(index) + ": " + what + " [" + trace.str() + "]";
    };
    if (shown) return fail("an ad was shown for a screen that was left");
    if (outcomes != 0) return fail("a left screen got an outcome");
    if (open) return fail("the left screen's request is still open");
    if (panels) return fail("the left screen's panels stayed");
    if (std::string other = OtherAdsUntouched(); !other.empty()) return fail(other);
    ++left;
    return {};
  }

  void Reset() {
    flow_.menu->outcomes.clear();
    flow_.hud->outcomes.clear();
    flow_.device->SetReachability(NetworkReachability::ViaLocalNetwork);
    late_.clear();
  }

  std::string OtherAdsUntouched() {
    if (skips_ < occasions_) return "an occasion during the request was not skipped";
    if (counterSeen_ || counter_->ActiveSelf()) return "an interstitial countdown started during the request";
    if (interstitial_->shows != 0) return "the waiting interstitial was shown";
    if (interstitial_->destroyed) return "the waiting interstitial was destroyed";
    return {};
  }

  void LoadOutcomes(std::size_t coresBefore, std::ostringstream& trace) {
    for (std::size_t i = coresBefore; i < flow_.sdk->cores.size(); ++i) {
      std::shared_ptr<ScriptedAdCore> core = flow_.sdk->cores[i];
      if (core->format != ScriptedFormat::Rewarded) continue;
      const int roll = Pick(10);
      trace << "rewarded load " << roll << ";";
      if (roll < 6)
        Raise([core] { core->RaiseLoaded(); });
      else if (roll < 8)
        Raise([core] { core->RaiseFailedToLoad(); });
      else
        late_.push_back(core);  // completes after the countdown
      if (roll == 0) Raise([core] { core->RaiseLoaded(); });
      Frames();
    }
    while (!flow_.sdk->pendingInterstitialLoads.empty() && !Chance(0.15)) {
      const bool fill = Chance(0.75);
      trace << "interstitial load " << fill << ";";
      flow_.sdk->CompleteRewardedInterstitialLoad(fill);
      Frames();
    }
    Meanwhile(trace);
  }

  void LateLoads(std::ostringstream& trace) {
    for (const std::shared_ptr<ScriptedAdCore>& core : late_) {
      const bool fill = Chance(0.5);
      trace << "late rewarded load " << fill << ";";
      if (fill)
        Raise([core] { core->RaiseLoaded(); });
      else
        Raise([core] { core->RaiseFailedToLoad(); });
    }
    late_.clear();
    Frames();
  }

  Play PlayShown(const std::shared_ptr<ScriptedAdCore>& shown, std::ostringstream& trace) {
    enum Step { Opening, Earned, Closed, FailedToShow, Paid };
    static const std::vector<std::vector<Step>> kPlays = {
        {Opening, Paid, Earned, Closed},  // watched
        {Opening, Closed},                // closed early
        {Closed},                         // closed without opening
        {Opening, Closed, Earned},        // earned just after closed
        {Opening, FailedToShow},
        {FailedToShow},
        {Earned, Opening, Closed},
    };
    std::vector<Step> steps = kPlays[static_cast<std::size_t>(Pick(static_cast<int>(kPlays.size())))];
    for (int extra = Pick(3); extra > 0; --extra) {
      const Step dup = Chance(0.5) ? Earned : Closed;
      steps.insert(steps.begin() + Pick(static_cast<int>(steps.size()) + 1), dup);
    }
    Play play;
    bool ended = false;         // closed or failed to show: the outcome is on its way
    bool closed = false;        // ended by a close
    bool timePassed = false;    // the decision has run since the close
    bool closeHandled = false;  // one frame has run since the close
    for (Step step : steps) {
      trace << "step " << step << ";";
      switch (step) {
        case Opening: Raise([shown] { shown->RaiseOpening(); }); break;
        case Earned:
          // Earned counts when the ad ends by a close and the callback comes before the close,
          // or right after it, before any time has passed.
          if (!ended || (closed && !timePassed)) play.earnedInTime = true;
          Raise([shown] { shown->RaiseEarned(); }, true);
          break;
        case Closed:
          if (!ended) ended = closed = true;
          Raise([shown] { shown->RaiseClosed(); }, true);
          break;
        case FailedToShow:
          ended = true;
          Raise([shown] { shown->RaiseFailedToShow(); }, true);
          break;
        case Paid: Raise([shown] { shown->RaisePaid(); }); break;
      }
      if (!closed && Chance(0.1) && !shownBefore_.empty()) {
        trace << "old ad earns;";
        std::shared_ptr<ScriptedAdCore> old =
            shownBefore_[static_cast<std::size_t>(Pick(static_cast<int>(shownBefore_.size())))];
        Raise([old] { old->RaiseEarned(); }, true);
      }
      Meanwhile(trace);
      MaybePause(trace);
      // Once closed, time stands, moves one frame (the close is handled, the decision waits)
      // or runs past the decision: more frames in between would make "in time" a matter of
      // the frame the decision falls in.
      if (!closed && Chance(0.5)) Frames();
      if (closed && !closeHandled && Chance(0.3)) {
        engine_.RunFrame();
        closeHandled = true;
      }
      if (Chance(0.1)) {
        engine_.RunSeconds(0.6);  // a late repeat, once the decision has surely run
        timePassed = timePassed || closed;
      }
    }
    if (!closed) play.earnedInTime = false;  // a failed show never reached the screen
    return play;
  }

  // Objects the controller has destroyed raise nothing, whatever they are asked.
  void OldObjects(std::ostringstream& trace) {
    if (flow_.sdk->cores.size() < 2 || !Chance(0.2)) return;
    std::shared_ptr<ScriptedAdCore> old =
        flow_.sdk->cores[static_cast<std::size_t>(Pick(static_cast<int>(flow_.sdk->cores.size()) - 1))];
    if (!old->destroyed) return;
    trace << "old object;";
    Raise([old] {
      old->RaiseEarned();
      old->RaiseClosed();
      old->RaiseLoaded();
    });
  }

  // Keeps the double's lists short: destroyed objects that no test step reaches again.
  void Trim() {
    auto& cores = flow_.sdk->cores;
    if (cores.size() >= 16) {
      std::vector<std::shared_ptr<ScriptedAdCore>> kept;
      for (std::size_t i = 0; i < cores.size(); ++i)
        if (!cores[i]->destroyed || i + 4 >= cores.size() || cores[i] == interstitial_) kept.push_back(cores[i]);
      cores.swap(kept);
    }
    if (shownBefore_.size() > 4) shownBefore_.erase(shownBefore_.begin());
  }

  RewardedFlow& flow_;
  Engine& engine_;
  std::mt19937_64 random_;
  CallbackThread thread_;
  GameObject* counter_ = nullptr;
  std::shared_ptr<ScriptedAdCore> interstitial_;
  std::vector<std::shared_ptr<ScriptedAdCore>> late_;
  std::vector<std::shared_ptr<ScriptedAdCore>> shownBefore_;  // ads shown by earlier requests
  int occasions_ = 0, skips_ = 0;
  bool counterSeen_ = false;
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
  std::printf("granted %d refused %d left %d\n", driver.granted, driver.refused, driver.left);
  EXPECT_GT(driver.granted, kSequences / 10);
  EXPECT_GT(driver.refused, kSequences / 10);
  EXPECT_GT(driver.left, kSequences / 100);
}

}  // namespace
}  // namespace zorv
