/*
 * Carries coroutines between their waits and the scheduler: a wait hands over its handle and id,
 * and an ended sequence resumes its parent or is reported finished.
 */
#include "platform/engine/sequence.h"

#include <algorithm>
#include <exception>

#include "platform/engine/scheduler.h"

namespace zorv {

void WaitList::GrowAndPush(std::coroutine_handle<> h, SequenceId id) {
  const std::size_t size = Size();
  // An empty list starts at 64 entries, then doubles to 128, 256 and so on.
  const std::size_t capacity = std::max<std::size_t>(64, 2 * static_cast<std::size_t>(cap_ - begin_));
  auto* grown = new FrameWait[capacity];
  std::copy(begin_, end_, grown);
  delete[] begin_;
  begin_ = grown;
  end_ = grown + size;
  cap_ = grown + capacity;
  // There is room now, so this takes the fast path and cannot recurse.
  Push(h, id);
}

void WaitList::Append(const WaitList& other) {
  for (const auto& w : other) Push(w.handle, w.id);
}

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  // A child hands control back to its parent; a root stops and the scheduler frees it.
  auto& p = h.promise();
  // After a failure the parent stays suspended; unhandled_exception ran first and already had the
  // whole sequence cancelled.
  if (p.continuation && !p.failed) return p.continuation;
  if (!p.continuation && p.queues) p.queues->scheduler->Finished(p.id);
  return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() noexcept {
  failed = true;
  if (!queues) return;
  // A child carries its parent's id, so a throw at any depth stops the root.
  queues->scheduler->ReportException(id);
}

void Wait::SuspendTimed(Sequence::Handle h) const {
  h.promise().queues->scheduler->SuspendGame(h.promise().id, h, seconds);
}

void WaitRealtime::await_suspend(Sequence::Handle h) const {
  h.promise().queues->scheduler->SuspendReal(h.promise().id, h, seconds);
}

void WaitUntil::await_suspend(Sequence::Handle h) {
  h.promise().queues->scheduler->SuspendUntil(h.promise().id, h, std::move(pred));
}

}  // namespace zorv
