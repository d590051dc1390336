/*
 * Builds a world in layers, each written over the one before, and passes the finished world to the
 * engine's services with the save folder.
 */
#include "app/world_setup.h"

#include "platform/engine/engine.h"

namespace zorv {

bool LoadWorld(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& remote,
               World& world, std::string& error) {
  // Layers gather in a local copy, so a failed read leaves the caller's world untouched.
  World next;
  if (!ReadWorld(DefaultWorldText(), next, error)) return false;
  if (!file.empty() && !ReadWorldFile(file, next, error)) return false;
  for (const auto& [key, value] : remote) next.remote.published[key] = value;
  world = std::move(next);
  return true;
}

void InstallServices(Engine& engine, const World& world, const std::filesystem::path& saveFolder) {
  InstallWorld(engine, world, ServiceFolders{saveFolder});
}

}  // namespace zorv
