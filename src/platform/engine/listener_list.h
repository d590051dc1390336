#pragma once
// The listener lists of the engine: the log's, the event bus's, the low-memory warning's and the
// notification lists components join (ListenerList). One walk serves them all (ListenerSlots).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace zorv {

// Whom a call reaches of the listeners that leave while it is under way.
enum class Delivery {
  AsCalled,  // the list as the call found it: a listener leaving during the call still hears it
  Current,   // a listener that has left is skipped at once
};

// Listeners in joining order, each with the key it leaves by. A call reaches the listeners
// there when it began: one that joins during a call hears the next. Leaving during a call only
// marks the entry; marked entries go when the outermost call ends, so a listener may leave,
// join or call the list again from inside a call. Each entry has its own allocation so that
// joining during a call moves none of the callbacks being run.
template <class Key, class Callback>
class ListenerSlots {
 public:
  void Add(Key key, Callback fn) {
    entries_.push_back(std::make_unique<Entry>(Entry{std::move(key), std::move(fn), 0}));
  }

  // Marks every entry whose key `leaves` says goes.
  template <class Leaves>
  void RemoveIf(Leaves leaves) {
    ++stamp_;
    for (const auto& e : entries_)
      if (e->left == 0 && leaves(e->key)) {
        e->left = stamp_;
        marked_ = true;
      }
    if (delivering_ == 0) Sweep();
  }

  // Calls `call(key, callback)` for each listener the call reaches, in joining order.
  template <class Call>
  void Deliver(Delivery delivery, Call&& call) {
    const std::size_t count = entries_.size();
    const std::uint32_t began = stamp_;
    // Lowered however the walk ends, so a throwing listener does not keep marked entries forever.
    struct Walk {
      ListenerSlots& slots;
      ~Walk() {
        if (--slots.delivering_ == 0) slots.Sweep();
      }
    };
    ++delivering_;
    const Walk walk{*this};
    for (std::size_t i = 0; i < count; ++i) {
      const Entry& e = *entries_[i];
      if (e.left != 0 && (delivery == Delivery::Current || e.left <= began)) continue;
      call(e.key, e.fn);
    }
  }

  // True when nobody listens, nor has left during a call still under way.
  [[nodiscard]] bool Empty() const noexcept { return entries_.empty(); }

  // Visits the key of every listener that has not left.
  template <class Visit>
  void ForEachLive(Visit visit) const {
    for (const auto& e : entries_)
      if (e->left == 0) visit(e->key);
  }

 private:
  struct Entry {
    Key key;
    Callback fn;
    std::uint32_t left;  // 0 while listening; else the removal that marked it
  };

  void Sweep() {
    // No call is under way: nothing marked is left to compare, so the count starts again.
    stamp_ = 0;
    if (!marked_) return;
    marked_ = false;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->left != 0; });
  }

  std::vector<std::unique_ptr<Entry>> entries_;
  // As small as the vector it replaced in the log and the bus, so the engine's layout stays.
  std::uint32_t stamp_ = 0;       // removals since no call was under way: what left before a call began
  std::uint16_t delivering_ = 0;  // calls under way, nested ones included
  bool marked_ = false;           // an entry has left and is still held
};

// Logs a listener that threw, through the current engine's log.
void ReportListenerFailure(const std::exception& failure);

template <class Signature>
class ListenerList;

// A notification list other components join when enabled and leave when disabled.
//
// Each entry is held together with its owner's handle: an owner that is gone without leaving
// is skipped (and dropped at the next change), and leaving removes only that owner's entries,
// so a duplicate component going away cannot strip the live one's handlers. An invoke reaches
// the list as it found it (Delivery::AsCalled): a handler that joins or leaves during the call
// changes the next call only.
template <class... Args>
class ListenerList<void(Args...)> {
 public:
  using Callback = std::function<void(Args...)>;

  void Subscribe(const Component& owner, Callback fn) {
    if (!fn) return;
    DropGoneOwners();
    slots_.Add(owner.GetHandle(), std::move(fn));
  }

  // Removes every entry of this owner, and the entries of owners that are gone.
  void Unsubscribe(const Component& owner) {
    const Handle<Component> who = owner.GetHandle();
    slots_.RemoveIf([&who](const Handle<Component>& e) { return !e || SameOwner(e, who); });
  }

  // Calls every live subscriber in subscription order; nothing when the list is empty. A
  // handler that throws is logged and the others still run.
  void Invoke(Args... args) const {
    slots_.Deliver(Delivery::AsCalled, [&](const Handle<Component>& owner, const Callback& fn) {
      if (!owner) return;
      try {
        fn(args...);
      } catch (const std::exception& ex) {
        ReportListenerFailure(ex);
      }
    });
  }

  // Live subscribers.
  [[nodiscard]] std::size_t Count() const noexcept {
    std::size_t n = 0;
    slots_.ForEachLive([&n](const Handle<Component>& owner) { n += owner ? 1 : 0; });
    return n;
  }
  [[nodiscard]] bool IsSubscribed(const Component& owner) const {
    const Handle<Component> who = owner.GetHandle();
    bool found = false;
    slots_.ForEachLive([&](const Handle<Component>& e) { found = found || (e && SameOwner(e, who)); });
    return found;
  }
  void Clear() {
    slots_.RemoveIf([](const Handle<Component>&) { return true; });
  }

 private:
  void DropGoneOwners() {
    slots_.RemoveIf([](const Handle<Component>& e) { return !e; });
  }

  // The life token tells apart a new component that reuses a gone one's address.
  static bool SameOwner(const Handle<Component>& a, const Handle<Component>& b) noexcept {
    return a.Raw() == b.Raw() && a.Life() == b.Life();
  }

  mutable ListenerSlots<Handle<Component>, Callback> slots_;
};

}  // namespace zorv
