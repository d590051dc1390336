/*
 * Gathers mesh names, each followed by its indented blend shape names, into one text and logs it
 * at start.
 */
#include "gameplay/test.h"

#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/world/effects.h"

namespace zorv {

void Test::OnStart() {
  log().Warning("hello");
  std::vector<SkinnedMeshRenderer*> meshes;
  gameObject().GetComponentsInChildren(meshes);
  std::string listing;
  for (const SkinnedMeshRenderer* mesh : meshes) {
    listing += mesh->gameObject().Name() + "\n";
    for (int i = 0; i < mesh->BlendShapeCount(); ++i) {
      listing += "    ";
      listing += mesh->GetBlendShapeName(i);
      listing += "\n";
    }
  }
  // A single message keeps the listing together; with no meshes it is empty.
  log().Warning(listing);
}

}  // namespace zorv
