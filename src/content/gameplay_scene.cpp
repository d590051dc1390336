#include "content/scenes.h"
#include "flow/level_loader.h"
#include "platform/engine/engine.h"

namespace zorv {

void BuildGamePlay(Engine& e) {
  e.CreateObject("LevelLoader").AddComponent<LevelLoader>();
  e.CreateObject("HUDCanvas");
}

}  // namespace zorv
