#include "gameplay/minmap.h"

#include "flow/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"

namespace zorv {

void Minmap::OnStart() {
  const int selected = engine().store().GetInt(keys::kSelectedPlayer);
  // A character index the scene does not hold leaves the minimap where it is.
  if (selected >= 0 && static_cast<std::size_t>(selected) < Players.size()) {
    currentPlayer = Players[static_cast<std::size_t>(selected)];
  }
}

void Minmap::OnLateUpdate() {
  if (!currentPlayer) return;
  const Vec3 target = currentPlayer->transform().Position();
  Vec3 here = transform().Position();
  here.x = target.x;
  here.z = target.z;
  transform().SetPosition(here);
}

}  // namespace zorv
