#pragma once
// Pointer input on user-interface objects. A component that wants drags implements
// DragHandler, one that wants the finger going down and lifting implements PointerHandler;
// the input layer (or a test) delivers one drag event per pointer move with
// PointerEvents::SendDrag, and the press and the release with SendPointerDown and SendPointerUp.
#include <cstddef>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace zorv {

struct DragEvent {
  float deltaX = 0;  // pixels moved since the previous event of this drag
  float deltaY = 0;
  Vec2 position;  // where the pointer is now, in screen pixels
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(const DragEvent& event) = 0;

 protected:
  DragHandler() = default;
  DragHandler(const DragHandler&) = default;
  DragHandler& operator=(const DragHandler&) = default;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown() = 0;
  virtual void OnPointerUp() = 0;

 protected:
  PointerHandler() = default;
  PointerHandler(const PointerHandler&) = default;
  PointerHandler& operator=(const PointerHandler&) = default;
};

class PointerEvents {
 public:
  // Each returns how many live components of the object received the event, in component
  // order; an inactive object receives nothing.
  static std::size_t SendPointerDown(GameObject& target) {
    return Deliver<PointerHandler>(target, [](PointerHandler& h) { h.OnPointerDown(); });
  }
  static std::size_t SendPointerUp(GameObject& target) {
    return Deliver<PointerHandler>(target, [](PointerHandler& h) { h.OnPointerUp(); });
  }

  // Hands the drag to every live component of the object that handles drags, in component
  // order. Returns how many received it; an inactive object receives nothing.
  static std::size_t SendDrag(GameObject& target, const DragEvent& event) {
    return Deliver<DragHandler>(target, [&event](DragHandler& h) { h.OnDrag(event); });
  }

 private:
  template <class Handler, class Fn>
  static std::size_t Deliver(GameObject& target, const Fn& fn) {
    if (!target.ActiveInHierarchy() || target.DestroyRequested()) return 0;
    // Collect handles first: a handler may add or remove components while we deliver.
    std::vector<Handle<Component>> receivers;
    for (const auto& c : target.Components())
      if (dynamic_cast<Handler*>(c.get())) receivers.push_back(c->GetHandle());
    std::size_t delivered = 0;
    for (const auto& h : receivers) {
      Component* c = h.Get();
      if (!c || !c->IsActiveAndEnabled()) continue;
      if (auto* handler = dynamic_cast<Handler*>(c)) {
        fn(*handler);
        ++delivered;
      }
    }
    return delivered;
  }
};

}  // namespace zorv
