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
    if (s.used && s.root) s.root.destroy();
}

Scheduler::Slot* Scheduler::Find(SequenceId id) noexcept {
  if (id.slot >= slots_.size()) return nullptr;
  Slot& s = slots_[id.slot];
  return (s.used && s.generation == id.generation) ? &s : nullptr;
}

const Scheduler::Slot* Scheduler::Find(SequenceId id) const noexcept {
  if (id.slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.slot];
  return (s.used && s.generation == id.generation) ? &s : nullptr;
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
  }
  Slot& s = slots_[index];
  s.root = seq.Release();
  s.current = s.root;
  s.owner = owner;
  s.used = true;
  s.running = false;
  s.cancelled = false;
  ++live_;
  SequenceId id{index, s.generation};
  if (owner) byOwner_[owner].push_back(id);
  s.root.promise().scheduler = this;
  s.root.promise().id = id;
  Resume(id);
  return id;
}

void Scheduler::Free(SequenceId id) {
  Slot* s = Find(id);
  if (!s) return;
  auto root = s->root;
  if (s->owner) {
    auto it = byOwner_.find(s->owner);
    if (it != byOwner_.end()) {
      std::erase(it->second, id);
      if (it->second.empty()) byOwner_.erase(it);
    }
  }
  s->root = {};
  s->current = {};
  s->owner = nullptr;
  s->used = false;
  ++s->generation;
  freeSlots_.push_back(id.slot);
  --live_;
  // Destroying the frame runs destructors of its locals, which may start or stop other
  // sequences; the slot is already free by then.
  if (root) root.destroy();
}

void Scheduler::Resume(SequenceId id) {
  Slot* s = Find(id);
  if (!s || s->running) return;
  s->running = true;
  auto h = s->current;
  h.resume();
  s = Find(id);  // slots_ may have grown while it ran
  if (!s) return;
  s->running = false;
  if (s->cancelled || s->root.done()) Free(id);
}

void Scheduler::Stop(SequenceId id) {
  Slot* s = Find(id);
  if (!s) return;
  if (s->running) {
    s->cancelled = true;  // freed when it next suspends
    return;
  }
  Free(id);
}

void Scheduler::StopSequences(const void* owner) {
  if (!owner) return;
  auto it = byOwner_.find(owner);
  if (it == byOwner_.end()) return;
  auto ids = it->second;  // Stop edits the list
  for (auto id : ids) Stop(id);
}

void Scheduler::StopOwner(const void* owner) {
  StopSequences(owner);
  CancelDelays(owner);
}

void Scheduler::ReportException(SequenceId id) {
  Slot* s = Find(id);
  try {
    zorv::ReportException(log_, "a timed sequence of " + OwnerName(s ? s->owner : nullptr));
  } catch (...) {
  }
  if (s) s->cancelled = true;
}

std::string Scheduler::OwnerName(const void* owner) const {
  if (ownerName_) return ownerName_(owner);
  return owner ? "a component" : "the engine";
}

void Scheduler::SuspendGame(SequenceId id, std::coroutine_handle<> h, double seconds) {
  if (seconds <= 0) return SuspendNextFrame(id, h);  // a zero wait is one frame: no heap round trip
  if (Slot* s = Find(id)) {
    s->current = h;
    gameTimers_.push({clock_.Time() + seconds, order_++, id, clock_.FrameCount()});
  }
}

void Scheduler::SuspendReal(SequenceId id, std::coroutine_handle<> h, double seconds) {
  if (Slot* s = Find(id)) {
    s->current = h;
    realTimers_.push({clock_.RealTime() + seconds, order_++, id, clock_.FrameCount()});
  }
}

void Scheduler::SuspendNextFrame(SequenceId id, std::coroutine_handle<> h) {
  if (Slot* s = Find(id)) {
    s->current = h;
    nextFrame_.push_back({id, clock_.FrameCount()});
  }
}

void Scheduler::SuspendEndOfFrame(SequenceId id, std::coroutine_handle<> h) {
  if (Slot* s = Find(id)) {
    s->current = h;
    endOfFrame_.push_back(id);
  }
}

void Scheduler::SuspendUntil(SequenceId id, std::coroutine_handle<> h, std::function<bool()> pred) {
  if (Slot* s = Find(id)) {
    s->current = h;
    waiters_.push_back({id, std::move(pred)});
  }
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
    Resume(t.id);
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
    auto it = delays_.find(t.order);
    if (it == delays_.end()) continue;
    if (t.frame >= frame) {
      later.push_back(t);
      continue;
    }
    auto fn = it->second.fn;
    const void* owner = it->second.owner;
    if (it->second.repeat > 0) {
      delayHeap_.push({t.due + it->second.repeat, t.order, {}, frame});
    } else {
      if (auto o = delaysByOwner_.find(it->second.owner); o != delaysByOwner_.end()) {
        std::erase(o->second, t.order);
        if (o->second.empty()) delaysByOwner_.erase(o);
      }
      delays_.erase(it);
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

void Scheduler::RunDue() {
  // Next-frame waits registered during this phase belong to the next frame.
  std::vector<NextFrameWait> next;
  next.swap(nextFrame_);
  const std::uint64_t frame = clock_.FrameCount();
  for (const auto& w : next) {
    if (w.frame >= frame) {
      nextFrame_.push_back(w);  // asked earlier in this very frame
    } else {
      Resume(w.id);
    }
  }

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
      Resume(w.id);
    }
  }
  RunDelays();
}

void Scheduler::RunEndOfFrame() {
  std::vector<SequenceId> due;
  due.swap(endOfFrame_);
  for (auto id : due) Resume(id);
}

void Scheduler::Delay(const void* owner, double seconds, std::function<void()> fn, double repeat) {
  std::uint64_t id = order_++;
  delays_.emplace(id, Delayed{owner, repeat, std::move(fn)});
  delaysByOwner_[owner].push_back(id);
  delayHeap_.push({clock_.Time() + std::max(0.0, seconds), id, {}, clock_.FrameCount()});
}

void Scheduler::CancelDelays(const void* owner) {
  if (!owner) return;
  auto it = delaysByOwner_.find(owner);
  if (it == delaysByOwner_.end()) return;
  for (auto id : it->second) delays_.erase(id);
  delaysByOwner_.erase(it);
}

bool Scheduler::HasDelays(const void* owner) const { return delaysByOwner_.contains(owner); }

}  // namespace zorv
