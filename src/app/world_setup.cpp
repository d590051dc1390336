#include "app/world_setup.h"

#include "ads/remote_switches.h"
#include "platform/engine/engine.h"

namespace zorv {

bool LoadWorld(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& remote,
               World& world, std::string& error) {
  World next;
  if (!ReadWorld(DefaultWorldText(), next, error)) return false;
  if (!file.empty() && !ReadWorldFile(file, next, error)) return false;
  for (const auto& [key, value] : remote) next.remote.published[key] = value;
  world = std::move(next);
  return true;
}

void InstallServices(Engine& engine, const World& world, const std::filesystem::path& saveFolder) {
  InstallWorld(engine, world, ServiceFolders{saveFolder});
  // Looked up at each read: a test or a later install may replace the configuration service.
  SetRemoteSwitchSource([&engine](std::string_view key, bool& value) {
    const RemoteConfig* remote = engine.services().Find<RemoteConfig>();
    if (!remote || !remote->HasValue(key)) return false;
    value = remote->GetBool(key);
    return true;
  });
}

}  // namespace zorv
