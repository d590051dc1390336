#pragma once
// Keeps waiting sequences and delayed calls. Waiting entries sit in one time-ordered heap
// per clock, so a frame costs what is due, not what is waiting.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/sequence.h"

namespace zorv {

class Clock;
class Log;

class Scheduler {
 public:
  Scheduler(const Clock& clock, Log& log) : clock_(clock), log_(log) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Takes the sequence over and runs it to its first wait. `owner` is an opaque key
  // (the starting component) used by StopOwner.
  SequenceId Start(Sequence seq, const void* owner);
  // Drops every sequence and delayed call of the owner; safe from inside one of them.
  void StopOwner(const void* owner);
  void StopSequences(const void* owner);
  void Stop(SequenceId id);
  [[nodiscard]] bool IsRunning(SequenceId id) const noexcept;
  [[nodiscard]] std::size_t Count() const noexcept { return live_; }

  // Delayed calls in game time; dropped with their owner.
  void Delay(const void* owner, double seconds, std::function<void()> fn, double repeat = -1);
  void CancelDelays(const void* owner);
  [[nodiscard]] bool HasDelays(const void* owner) const;

  // Frame phases, called by the engine.
  void RunDue();       // game and real time waits, next-frame waits, predicates, delayed calls
  void RunEndOfFrame();

  // Used by the awaiters.
  void SuspendGame(SequenceId id, std::coroutine_handle<> h, double seconds);
  void SuspendReal(SequenceId id, std::coroutine_handle<> h, double seconds);
  void SuspendNextFrame(SequenceId id, std::coroutine_handle<> h);
  void SuspendEndOfFrame(SequenceId id, std::coroutine_handle<> h);
  void SuspendUntil(SequenceId id, std::coroutine_handle<> h, std::function<bool()> pred);
  // Call inside a catch block: logs it with the owner's name and stops the sequence.
  void ReportException(SequenceId id);
  // Names an owner in failure lines (the engine names its components).
  void SetOwnerName(std::function<std::string(const void*)> name) { ownerName_ = std::move(name); }

 private:
  struct Slot {
    Sequence::Handle root;
    std::coroutine_handle<> current;
    const void* owner = nullptr;
    std::uint32_t generation = 0;
    bool used = false;
    bool running = false;
    bool cancelled = false;
  };
  struct Timer {
    double due;
    std::uint64_t order;
    SequenceId id;
    std::uint64_t frame;  // a wait never ends in the frame it started
    bool operator>(const Timer& o) const noexcept { return due != o.due ? due > o.due : order > o.order; }
  };
  struct Delayed {
    const void* owner;
    double repeat;
    std::function<void()> fn;
  };
  struct Waiter {
    SequenceId id;
    std::function<bool()> pred;
  };
  struct NextFrameWait {
    SequenceId id;
    std::uint64_t frame;  // the frame it was asked in
  };
  using TimerHeap = std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>>;

  Slot* Find(SequenceId id) noexcept;
  const Slot* Find(SequenceId id) const noexcept;
  void Resume(SequenceId id);
  void Free(SequenceId id);
  void RunTimers(TimerHeap& heap, double now);
  void RunDelays();

  [[nodiscard]] std::string OwnerName(const void* owner) const;

  const Clock& clock_;
  Log& log_;
  std::function<std::string(const void*)> ownerName_;
  std::vector<Slot> slots_;
  std::unordered_map<const void*, std::vector<SequenceId>> byOwner_;
  std::vector<std::uint32_t> freeSlots_;
  std::size_t live_ = 0;
  std::uint64_t order_ = 0;
  TimerHeap gameTimers_;
  TimerHeap realTimers_;
  std::vector<NextFrameWait> nextFrame_;
  std::vector<SequenceId> endOfFrame_;
  std::vector<Waiter> waiters_;
  // Delayed calls by id; the heap's Timer.order is the id, stale ids are skipped.
  std::unordered_map<std::uint64_t, Delayed> delays_;
  std::unordered_map<const void*, std::vector<std::uint64_t>> delaysByOwner_;
  TimerHeap delayHeap_;
};

}  // namespace zorv
