#pragma once
// The world a run plays in: the built-in one, a --world file over it, --remote values on top;
// and its services put into the engine.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/world.h"

namespace zorv {

class Engine;

// False with `error` naming the file and member when the world file is unreadable or bad.
[[nodiscard]] bool LoadWorld(const std::filesystem::path& file,
                             const std::vector<std::pair<std::string, std::string>>& remote, World& world,
                             std::string& error);

void InstallServices(Engine& engine, const World& world, const std::filesystem::path& saveFolder);

}  // namespace zorv
