#include "platform/engine/sequence.h"

#include <exception>

#include "platform/engine/scheduler.h"

namespace zorv {

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  // A child hands control back to its parent; a root stops and the scheduler frees it.
  if (auto parent = h.promise().continuation; parent && !h.promise().failed) return parent;
  return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() noexcept {
  failed = true;
  if (!scheduler) return;
  scheduler->ReportException(id);
}

std::coroutine_handle<> Sequence::ChildAwaiter::await_suspend(Handle parent) noexcept {
  child.promise().scheduler = parent.promise().scheduler;
  child.promise().id = parent.promise().id;
  child.promise().continuation = parent;
  return child;
}

void Wait::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->SuspendGame(h.promise().id, h, seconds);
}

void WaitRealtime::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->SuspendReal(h.promise().id, h, seconds);
}

void NextFrame::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->SuspendNextFrame(h.promise().id, h);
}

void EndOfFrame::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->SuspendEndOfFrame(h.promise().id, h);
}

void WaitUntil::await_suspend(Sequence::Handle h) {
  h.promise().scheduler->SuspendUntil(h.promise().id, h, std::move(pred));
}

}  // namespace zorv
