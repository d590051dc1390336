#pragma once
// Timed sequences: C++20 coroutines started on a component.
//
//   Sequence Blink() { co_await Wait(0.5); ...; co_await NextFrame(); }
//   StartSequence(Blink());
//
// A sequence runs until its first wait when started. It belongs to the component that
// started it and is dropped, never resumed, when that component's object is deactivated
// or destroyed. A sequence may co_await another Sequence, which then runs as part of it.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace zorv {

class Scheduler;

// Identifies a running sequence in the scheduler's pool; stale ids are detectably stale.
struct SequenceId {
  std::uint32_t slot = UINT32_MAX;
  std::uint32_t generation = 0;
  [[nodiscard]] bool Valid() const noexcept { return slot != UINT32_MAX; }
  bool operator==(const SequenceId&) const = default;
};

// A suspended coroutine waiting for a frame phase: the handle to resume and its sequence.
struct FrameWait {
  FrameWait() = default;
  // Built in place: a copied temporary stalls on the store it was just written with.
  FrameWait(std::coroutine_handle<> h, SequenceId i) noexcept : handle(h), id(i) {}
  std::coroutine_handle<> handle;
  SequenceId id;
};

// A list of frame waits that keeps its capacity. A push is a compare and two stores; growing
// is out of line, so an awaiter that pushes inlines into a sequence without the register
// saves a reallocation path would cost every resume.
class WaitList {
 public:
  WaitList() = default;
  WaitList(const WaitList&) = delete;
  WaitList& operator=(const WaitList&) = delete;
  ~WaitList() { delete[] begin_; }

  void Push(std::coroutine_handle<> h, SequenceId id) {
    if (end_ == cap_) [[unlikely]]
      return GrowAndPush(h, id);  // a tail call: the fast path keeps nothing across it
    end_->handle = h;
    end_->id = id;
    ++end_;
  }
  void Append(const WaitList& other);
  void Clear() noexcept { end_ = begin_; }
  [[nodiscard]] bool Empty() const noexcept { return end_ == begin_; }
  [[nodiscard]] std::size_t Size() const noexcept { return static_cast<std::size_t>(end_ - begin_); }
  [[nodiscard]] const FrameWait* begin() const noexcept { return begin_; }
  [[nodiscard]] const FrameWait* end() const noexcept { return end_; }
  void Swap(WaitList& other) noexcept {
    std::swap(begin_, other.begin_);
    std::swap(end_, other.end_);
    std::swap(cap_, other.cap_);
  }

 private:
  [[gnu::noinline]] void GrowAndPush(std::coroutine_handle<> h, SequenceId id);
  FrameWait* begin_ = nullptr;
  FrameWait* end_ = nullptr;
  FrameWait* cap_ = nullptr;
};

// The scheduler's per-frame queues, which the awaiters below fill inline: the hot wait of a
// sequence that runs every frame is a push onto a buffer that keeps its capacity. A sequence
// reaches its scheduler through them, which keeps every sequence's frame a pointer smaller.
struct FrameQueues {
  WaitList nextFrame;
  WaitList endOfFrame;
  Scheduler* scheduler = nullptr;
};

class Sequence {
 public:
  struct promise_type {
    FrameQueues* queues = nullptr;  // null until the scheduler takes it
    SequenceId id;
    std::coroutine_handle<> continuation;  // the parent sequence when awaited
    bool failed = false;                   // ended by an exception: the parent must not go on

    Sequence get_return_object() noexcept { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) noexcept : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  [[nodiscard]] Handle Release() noexcept { return std::exchange(handle_, {}); }
  [[nodiscard]] bool Valid() const noexcept { return static_cast<bool>(handle_); }

  // Awaiting a child sequence runs it inside the parent, which resumes when it ends.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
      auto& p = child.promise();
      p.queues = parent.promise().queues;
      p.id = parent.promise().id;
      p.continuation = parent;
      return child;
    }
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{handle_}; }

 private:
  Handle handle_;
};

// Waits. Each registers the innermost running coroutine with the scheduler.
struct Wait {
  explicit Wait(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const {
    // A zero wait is one frame: no heap round trip.
    if (seconds <= 0) {
      auto& p = h.promise();
      p.queues->nextFrame.Push(h, p.id);
    } else {
      SuspendTimed(h);
    }
  }
  void await_resume() const noexcept {}

 private:
  void SuspendTimed(Sequence::Handle h) const;
};

struct WaitRealtime {
  explicit WaitRealtime(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.queues->nextFrame.Push(h, p.id);
  }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.queues->endOfFrame.Push(h, p.id);
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  // g++ 12 destroys the temporaries of a co_await expression twice, so a predicate that owns
  // something (a handle, a string) would be released twice. Capture `this`, pointers or
  // references, and read handles through them.
  template <class F>
    requires std::is_invocable_r_v<bool, F&>
  explicit WaitUntil(F p) : pred(std::move(p)) {
    static_assert(std::is_trivially_destructible_v<F>,
                  "capture only pointers, references or plain values in a WaitUntil predicate");
  }
  std::function<bool()> pred;
  bool await_ready() const { return pred && pred(); }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};

}  // namespace zorv
