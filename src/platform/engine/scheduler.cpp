#include "platform/engine/scheduler.h"

#include <algorithm>
#include <string>

#include "platform/engine/clock.h"
#include "platform/engine/failure.h"
#include "platform/engine/log.h"

namespace zorv {
namespace {
// Waits are compared with a little slack so that 420 frames of 1/60 s end a 7-second wait.
constexpr double kTimeSlack = 1e-7;
}  // namespace

Scheduler::~Scheduler() {
  for (auto& s : slots_)
    if (s.root) s.root.destroy();
}

template <class Pool>
void Scheduler::Link(Pool& pool, OwnerMap& map, std::uint32_t index) {
  auto& e = pool[index];
  OwnerList& list = map[e.owner];
  e.prev = list.tail;
  e.next = kNone;
  if (list.tail != kNone) {
    pool[list.tail].next = index;
  } else {
    list.head = index;
  }
  list.tail = index;
}

template <class Pool>
void Scheduler::Unlink(Pool& pool, OwnerMap& map, std::uint32_t index) {
  auto& e = pool[index];
  if (e.prev != kNone) pool[e.prev].next = e.next;
  if (e.next != kNone) pool[e.next].prev = e.prev;
  if (e.prev == kNone || e.next == kNone) {
    // Only the ends of a list live in the map.
    auto it = map.find(e.owner);
    if (it != map.end()) {
      if (e.prev == kNone) it->second.head = e.next;
      if (e.next == kNone) it->second.tail = e.prev;
      if (it->second.head == kNone) map.erase(it);
    }
  }
  e.prev = e.next = kNone;
}

Scheduler::SlotState* Scheduler::Find(SequenceId id) noexcept {
  if (id.slot >= states_.size()) return nullptr;
  SlotState& s = states_[id.slot];
  return s.generation == id.generation ? &s : nullptr;
}

const Scheduler::SlotState* Scheduler::Find(SequenceId id) const noexcept {
  if (id.slot >= states_.size()) return nullptr;
  const SlotState& s = states_[id.slot];
  return s.generation == id.generation ? &s : nullptr;
}

inline void Scheduler::Resume(SequenceId id, std::coroutine_handle<> h) {
  // The one generation check of a resume: a sequence cannot be freed while it runs, so the
  // awaiters and the bookkeeping after it need none. Every id that gets here was made by
  // Start and states_ never shrinks, so the slot is there.
  SlotState* s = &states_[id.slot];
  if (s->generation != id.generation || s->running) return;
  s->running = true;
  h.resume();
  s = &states_[id.slot];  // states_ may have grown while it ran
  s->running = false;
  if (s->cancelled) Free(id.slot);
}

bool Scheduler::IsRunning(SequenceId id) const noexcept { return Find(id) != nullptr; }

SequenceId Scheduler::Start(Sequence seq, const void* owner) {
  if (!seq.Valid()) return {};
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
    states_.emplace_back();
  }
  Slot& s = slots_[index];
  SlotState& state = states_[index];
  s.root = seq.Release();
  s.owner = owner;
  ++state.generation;  // odd while in use
  state.running = false;
  state.cancelled = false;
  ++live_;
  SequenceId id{index, state.generation};
  if (owner) Link(slots_, byOwner_, index);
  auto root = s.root;
  root.promise().queues = &queues_;
  root.promise().id = id;
  Resume(id, root);
  return id;
}

void Scheduler::Free(std::uint32_t index) {
  Slot& s = slots_[index];
  auto root = s.root;
  if (s.owner) Unlink(slots_, byOwner_, index);
  s.root = {};
  s.owner = nullptr;
  ++states_[index].generation;
  freeSlots_.push_back(index);
  --live_;
  // Destroying the frame runs destructors of its locals, which may start or stop other
  // sequences; the slot is already free by then.
  if (root) root.destroy();
}

void Scheduler::Stop(SequenceId id) {
  SlotState* s = Find(id);
  if (!s) return;
  if (s->running) {
    s->cancelled = true;  // freed when it next suspends
    return;
  }
  Free(id.slot);
}

void Scheduler::StopSequences(const void* owner) {
  if (!owner) return;
  auto it = byOwner_.find(owner);
  if (it == byOwner_.end()) return;
  // The ones running now; stopping may start others, which stay.
  std::vector<SequenceId> ids;
  for (std::uint32_t i = it->second.head; i != kNone; i = slots_[i].next) ids.push_back({i, states_[i].generation});
  for (auto id : ids) Stop(id);
}

void Scheduler::StopOwner(const void* owner) {
  StopSequences(owner);
  CancelDelays(owner);
}

void Scheduler::ReportException(SequenceId id) {
  SlotState* s = Find(id);
  try {
    zorv::ReportException(log_, "a timed sequence of " + OwnerName(s ? slots_[id.slot].owner : nullptr));
  } catch (...) {
  }
  if (s) s->cancelled = true;
}

std::string Scheduler::OwnerName(const void* owner) const {
  if (ownerName_) return ownerName_(owner);
  return owner ? "a component" : "the engine";
}

void Scheduler::Finished(SequenceId id) noexcept {
  if (SlotState* s = Find(id)) s->cancelled = true;
}

void Scheduler::SuspendGame(SequenceId id, std::coroutine_handle<> h, double seconds) {
  if (seconds <= 0) return SuspendNextFrame(id, h);  // a zero wait is one frame: no heap round trip
  if (Find(id)) gameTimers_.push({clock_.Time() + seconds, order_++, id, clock_.FrameCount(), h});
}

void Scheduler::SuspendReal(SequenceId id, std::coroutine_handle<> h, double seconds) {
  if (Find(id)) realTimers_.push({clock_.RealTime() + seconds, order_++, id, clock_.FrameCount(), h});
}

void Scheduler::SuspendNextFrame(SequenceId id, std::coroutine_handle<> h) {
  if (Find(id)) queues_.nextFrame.Push(h, id);
}

void Scheduler::SuspendEndOfFrame(SequenceId id, std::coroutine_handle<> h) {
  if (Find(id)) queues_.endOfFrame.Push(h, id);
}

void Scheduler::SuspendUntil(SequenceId id, std::coroutine_handle<> h, std::function<bool()> pred) {
  if (Find(id)) waiters_.push_back({id, h, std::move(pred)});
}

void Scheduler::RunTimers(TimerHeap& heap, double now) {
  const std::uint64_t frame = clock_.FrameCount();
  std::vector<Timer> later;  // due, but started this very frame
  while (!heap.empty() && heap.top().due <= now + kTimeSlack) {
    Timer t = heap.top();
    heap.pop();
    if (!Find(t.id)) continue;  // dropped while waiting
    if (t.frame >= frame) {
      later.push_back(t);
      continue;
    }
    Resume(t.id, t.handle);
  }
  for (const auto& t : later) heap.push(t);
}

void Scheduler::RunDelays() {
  const std::uint64_t frame = clock_.FrameCount();
  const double now = clock_.Time();
  std::vector<Timer> later;
  while (!delayHeap_.empty() && delayHeap_.top().due <= now + kTimeSlack) {
    Timer t = delayHeap_.top();
    delayHeap_.pop();
    const std::uint32_t index = t.id.slot;
    if (index >= delays_.size() || !delays_[index].used || delays_[index].generation != t.id.generation) continue;
    if (t.frame >= frame) {
      later.push_back(t);
      continue;
    }
    Delayed& d = delays_[index];
    const void* owner = d.owner;
    std::function<void()> fn;
    if (d.repeat > 0) {
      fn = d.fn;  // the call may cancel itself
      delayHeap_.push({t.due + d.repeat, t.order, t.id, frame, {}});
    } else {
      fn = std::move(d.fn);
      FreeDelay(index);
    }
    if (!fn) continue;
    try {
      fn();
    } catch (...) {
      // A repeating call stays: the next one may well succeed.
      try {
        zorv::ReportException(log_, "a delayed call of " + OwnerName(owner));
      } catch (...) {
      }
    }
  }
  for (const auto& t : later) delayHeap_.push(t);
}

void Scheduler::BeginFrame() {
  if (due_.Empty()) {
    due_.Swap(queues_.nextFrame);
  } else {  // a frame whose due phase never ran
    due_.Append(queues_.nextFrame);
    queues_.nextFrame.Clear();
  }
}

void Scheduler::RunDue() {
  // Waits asked earlier in this very frame are set aside and go after the ones the resumes
  // below ask, which belong to the next frame too.
  queues_.nextFrame.Swap(spare_);
  for (const auto& w : due_) Resume(w.id, w.handle);
  due_.Clear();
  queues_.nextFrame.Append(spare_);
  spare_.Clear();

  RunTimers(gameTimers_, clock_.Time());
  RunTimers(realTimers_, clock_.RealTime());

  if (!waiters_.empty()) {
    std::vector<Waiter> waiting;
    waiting.swap(waiters_);
    for (auto& w : waiting) {
      if (!Find(w.id)) continue;
      bool ready = true;
      try {
        ready = !w.pred || w.pred();
      } catch (...) {
        ReportException(w.id);
        Stop(w.id);
        continue;
      }
      if (!ready) {
        waiters_.push_back(std::move(w));
        continue;
      }
      Resume(w.id, w.handle);
    }
  }
  RunDelays();
}

void Scheduler::RunEndOfFrame() {
  queues_.endOfFrame.Swap(spare_);
  for (const auto& w : spare_) Resume(w.id, w.handle);
  spare_.Clear();
}

void Scheduler::Delay(const void* owner, double seconds, std::function<void()> fn, double repeat) {
  std::uint32_t index;
  if (!freeDelays_.empty()) {
    index = freeDelays_.back();
    freeDelays_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(delays_.size());
    delays_.emplace_back();
  }
  Delayed& d = delays_[index];
  d.fn = std::move(fn);
  d.owner = owner;
  d.repeat = repeat;
  d.used = true;
  Link(delays_, delaysByOwner_, index);
  delayHeap_.push({clock_.Time() + std::max(0.0, seconds), order_++, {index, d.generation}, clock_.FrameCount(), {}});
}

void Scheduler::FreeDelay(std::uint32_t index) {
  Unlink(delays_, delaysByOwner_, index);
  Delayed& d = delays_[index];
  d.fn = nullptr;
  d.owner = nullptr;
  d.used = false;
  ++d.generation;
  freeDelays_.push_back(index);
}

void Scheduler::CancelDelays(const void* owner) {
  if (!owner) return;
  auto it = delaysByOwner_.find(owner);
  if (it == delaysByOwner_.end()) return;
  // Released after the list is gone: a call's captures may cancel or add others when freed.
  std::vector<std::function<void()>> released;
  for (std::uint32_t i = it->second.head; i != kNone;) {
    Delayed& d = delays_[i];
    const std::uint32_t next = d.next;
    released.push_back(std::move(d.fn));
    d.fn = nullptr;
    d.owner = nullptr;
    d.used = false;
    d.prev = d.next = kNone;
    ++d.generation;
    freeDelays_.push_back(i);
    i = next;
  }
  delaysByOwner_.erase(it);
}

bool Scheduler::HasDelays(const void* owner) const { return delaysByOwner_.contains(owner); }

}  // namespace zorv
