#pragma once
// A notification list other components join when enabled and leave when disabled.
//
// Each entry is held together with its owner's handle: an owner that is gone without leaving
// is skipped (and dropped at the next change), and leaving removes only that owner's entries,
// so a duplicate component going away cannot strip the live one's handlers. The entries sit
// in an immutable vector that every change replaces as a whole; an invoke walks the vector it
// started with, so a handler that joins or leaves during the call changes the next call only.
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/handle.h"

namespace zorv {

template <class Signature>
class ListenerList;

template <class... Args>
class ListenerList<void(Args...)> {
 public:
  using Callback = std::function<void(Args...)>;

  void Subscribe(const Component& owner, Callback fn) {
    if (!fn) return;
    auto next = std::make_shared<Entries>();
    next->reserve(entries_->size() + 1);
    for (const Entry& e : *entries_)
      if (e.owner) next->push_back(e);
    next->push_back({owner.GetHandle(), std::move(fn)});
    entries_ = std::move(next);
  }

  // Removes every entry of this owner, and the entries of owners that are gone.
  void Unsubscribe(const Component& owner) {
    const Handle<Component> who = owner.GetHandle();
    auto next = std::make_shared<Entries>();
    for (const Entry& e : *entries_)
      if (e.owner && !SameOwner(e.owner, who)) next->push_back(e);
    entries_ = std::move(next);
  }

  // Calls every live subscriber in subscription order; nothing when the list is empty. A
  // handler that throws is logged and the others still run.
  void Invoke(Args... args) const {
    const std::shared_ptr<const Entries> snapshot = entries_;
    for (const Entry& e : *snapshot) {
      if (!e.owner) continue;
      try {
        e.fn(args...);
      } catch (const std::exception& ex) {
        if (Engine* engine = Engine::Current()) engine->log().Error(std::string("listener failed: ") + ex.what());
      }
    }
  }

  // Live subscribers.
  [[nodiscard]] std::size_t Count() const noexcept {
    std::size_t n = 0;
    for (const Entry& e : *entries_)
      if (e.owner) ++n;
    return n;
  }
  [[nodiscard]] bool IsSubscribed(const Component& owner) const {
    const Handle<Component> who = owner.GetHandle();
    for (const Entry& e : *entries_)
      if (e.owner && SameOwner(e.owner, who)) return true;
    return false;
  }
  void Clear() { entries_ = std::make_shared<const Entries>(); }

 private:
  struct Entry {
    Handle<Component> owner;
    Callback fn;
  };
  using Entries = std::vector<Entry>;

  // The life token tells apart a new component that reuses a gone one's address.
  static bool SameOwner(const Handle<Component>& a, const Handle<Component>& b) noexcept {
    return a.Raw() == b.Raw() && a.Life() == b.Life();
  }

  std::shared_ptr<const Entries> entries_ = std::make_shared<const Entries>();
};

}  // namespace zorv
