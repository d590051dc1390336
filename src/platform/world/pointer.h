#pragma once
// Pointer drags on user-interface objects. A component that wants drags implements
// DragHandler; the input layer (or a test) delivers one event per pointer move with
// PointerEvents::SendDrag.
#include <cstddef>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/world/math.h"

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

class PointerEvents {
 public:
  // Hands the drag to every live component of the object that handles drags, in component
  // order. Returns how many received it; an inactive object receives nothing.
  static std::size_t SendDrag(GameObject& target, const DragEvent& event) {
    if (!target.ActiveInHierarchy() || target.DestroyRequested()) return 0;
    // Collect handles first: a handler may add or remove components while we deliver.
    std::vector<Handle<Component>> receivers;
    for (const auto& c : target.Components())
      if (dynamic_cast<DragHandler*>(c.get())) receivers.push_back(c->GetHandle());
    std::size_t delivered = 0;
    for (const auto& h : receivers) {
      Component* c = h.Get();
      if (!c || !c->IsActiveAndEnabled()) continue;
      if (auto* handler = dynamic_cast<DragHandler*>(c)) {
        handler->OnDrag(event);
        ++delivered;
      }
    }
    return delivered;
  }
};

}  // namespace zorv
