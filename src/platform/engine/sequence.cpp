#include "platform/engine/sequence.h"

#include <exception>

#include "platform/engine/scheduler.h"

namespace zorv {

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  // A child hands control back to its parent; a root stops and the scheduler frees it.
  auto& p = h.promise();
  if (p.continuation && !p.failed) return p.continuation;
  if (!p.continuation && p.scheduler) p.scheduler->Finished(p.id);
  return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() noexcept {
  failed = true;
  if (!scheduler) return;
  scheduler->ReportException(id);
}

void Wait::SuspendTimed(Sequence::Handle h) const {
  h.promise().scheduler->SuspendGame(h.promise().id, h, seconds);
}

void WaitRealtime::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->SuspendReal(h.promise().id, h, seconds);
}

void WaitUntil::await_suspend(Sequence::Handle h) {
  h.promise().scheduler->SuspendUntil(h.promise().id, h, std::move(pred));
}

}  // namespace zorv
