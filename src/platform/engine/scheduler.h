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
  Scheduler(const Clock& clock, Log& log) : clock_(clock), log_(log) { queues_.scheduler = this; }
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

  // Frame phases, called by the engine. BeginFrame comes as the clock moves to a new frame:
  // next-frame waits asked before it are due in this frame's RunDue, later ones in the next.
  void BeginFrame();
  void RunDue();  // game and real time waits, next-frame waits, predicates, delayed calls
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
  void Finished(SequenceId id) noexcept;  // a root sequence reached its end

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // The sequences (or delayed calls) of one owner, in start order, as a list threaded
  // through their slots: one ending unlinks itself, stopping the owner walks only its own.
  struct OwnerList {
    std::uint32_t head = kNone;
    std::uint32_t tail = kNone;
  };
  // What a resume reads of a slot, kept apart from the rest: the due walk reads 8 bytes of
  // each sequence, and those of a thousand sit in L1.
  struct SlotState {
    std::uint32_t generation = 0;  // odd while in use, so one compare finds a live id
    bool running = false;
    bool cancelled = false;  // stopped or finished while running: freed when it returns
  };
  struct Slot {
    Sequence::Handle root;
    const void* owner = nullptr;
    std::uint32_t prev = kNone;  // in the owner's list
    std::uint32_t next = kNone;
  };
  struct Timer {
    double due;
    std::uint64_t order;
    SequenceId id;
    std::uint64_t frame;  // a wait never ends in the frame it started
    std::coroutine_handle<> handle;
    bool operator>(const Timer& o) const noexcept { return due != o.due ? due > o.due : order > o.order; }
  };
  struct Delayed {
    std::function<void()> fn;
    const void* owner = nullptr;
    double repeat = -1;
    std::uint32_t generation = 0;
    std::uint32_t prev = kNone;
    std::uint32_t next = kNone;
    bool used = false;
  };
  struct Waiter {
    SequenceId id;
    std::coroutine_handle<> handle;
    std::function<bool()> pred;
  };
  using TimerHeap = std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>>;
  using OwnerMap = std::unordered_map<const void*, OwnerList>;

  SlotState* Find(SequenceId id) noexcept;
  const SlotState* Find(SequenceId id) const noexcept;
  void Resume(SequenceId id, std::coroutine_handle<> h);
  void Free(std::uint32_t index);
  void RunTimers(TimerHeap& heap, double now);
  void RunDelays();
  void FreeDelay(std::uint32_t index);

  template <class Pool>
  static void Link(Pool& pool, OwnerMap& map, std::uint32_t index);
  template <class Pool>
  static void Unlink(Pool& pool, OwnerMap& map, std::uint32_t index);

  [[nodiscard]] std::string OwnerName(const void* owner) const;

  const Clock& clock_;
  Log& log_;
  std::function<std::string(const void*)> ownerName_;
  std::vector<Slot> slots_;
  std::vector<SlotState> states_;  // one per slot, same index
  OwnerMap byOwner_;
  std::vector<std::uint32_t> freeSlots_;
  std::size_t live_ = 0;
  std::uint64_t order_ = 0;
  TimerHeap gameTimers_;
  TimerHeap realTimers_;
  // Frame queues trade buffers instead of regrowing them: due_ holds the next-frame waits
  // asked before this frame began, spare_ the one being walked or set aside.
  FrameQueues queues_;
  WaitList due_;
  WaitList spare_;
  std::vector<Waiter> waiters_;
  // Delayed calls in slots; the heap's Timer.id names the slot and generation, so a call
  // cancelled while pending is skipped when its time comes.
  std::vector<Delayed> delays_;
  std::vector<std::uint32_t> freeDelays_;
  OwnerMap delaysByOwner_;
  TimerHeap delayHeap_;
};

}  // namespace zorv
