/*
 * Scaling by DeltaTime makes the fade depend on elapsed time instead of frame count.
 */
#include "flow/loading_script.h"

#include "platform/engine/engine.h"

namespace zorv {

void LoadingScript::OnUpdate() {
  if (!isloadingactive) return;
  if (Image* img = Loading.Get()) img->color.a -= static_cast<float>(0.1 * engine().clock().DeltaTime());
}

}  // namespace zorv
