/*
 * Claims the shared instance on start, then in each update keeps or destroys its object according
 * to the build index of the last loaded scene.
 */
#include "flow/music_manager.h"

#include <string>

#include "platform/engine/engine.h"

namespace zorv {

void MusicManager::OnStart() { ClaimInstance(false); }

void MusicManager::OnUpdate() {
  int index = engine().LastLoadedBuildIndex();
  if (index == 0 || index == 1) {
    engine().DontDestroyOnLoad(gameObject());
  } else {
    engine().Destroy(gameObject());
  }
}

}  // namespace zorv
