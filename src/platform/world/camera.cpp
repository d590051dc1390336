/*
 * Picks a camera by tag or by depth, searching the engine's cameras anew on each call.
 */
#include "platform/world/camera.h"

#include "platform/engine/engine.h"

namespace zorv {

Camera* Camera::Main(const Engine& engine) {
  for (Camera* c : engine.FindObjectsOfType<Camera>())
    if (c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

Camera* Camera::OnTop(const Engine& engine) {
  Camera* top = nullptr;
  // The strict comparison keeps the earlier camera when depths are equal.
  for (Camera* c : engine.FindObjectsOfType<Camera>())
    if (!top || c->depth > top->depth) top = c;
  return top;
}

}  // namespace zorv
