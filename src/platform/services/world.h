#pragma once
// The world file: what surrounds the game in a run (network, websites, remote configuration,
// the device, its screen, installed packages, the ad network). JSON; an embedded default is
// compiled in. Reading is all or nothing: a bad document names its member and changes nothing.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/services/device_info.h"
#include "platform/services/http_client.h"
#include "platform/services/remote_config.h"

namespace zorv {

class Engine;

struct World {
  NetworkReachability network = NetworkReachability::ViaLocalNetwork;
  bool realProbes = false;                     // "probes": "real": websites over the network
  std::map<std::string, HttpScript> websites;  // scripted answers by address
  RemoteConfigScript remote;
  DeviceProfile device;
  ScreenProfile screen;
  InstalledPackagesProfile installedPackages;
  nlohmann::json ads = nlohmann::json::object();  // the ad network per format, read by the ads layer
};

// The world compiled into the binary (data/world.json).
[[nodiscard]] std::string_view DefaultWorldText() noexcept;

// Reads a whole document into `world`. On failure returns false, `error` names the member
// ("world: remote.outcome: unknown outcome \"sometimes\"") and `world` is unchanged.
[[nodiscard]] bool ReadWorld(std::string_view text, World& world, std::string& error);
[[nodiscard]] bool ReadWorldFile(const std::filesystem::path& file, World& world, std::string& error);
[[nodiscard]] nlohmann::json WorldToJson(const World& world);

// Where the services keep files between runs; empty: nothing is kept.
struct ServiceFolders {
  std::filesystem::path saveFolder;
};

[[nodiscard]] std::filesystem::path RemoteConfigFile(const std::filesystem::path& saveFolder);

// Puts the world's services into the engine's registry: the HTTP client (scripted, or curl for
// real probes), the main-thread queue, the remote configuration, both analytics back-ends and
// the device (the remote switches read the remote configuration's active values).
void InstallWorld(Engine& engine, const World& world, const ServiceFolders& folders = {});

// The scenario commands: "network on|off" and "remote KEY VALUE" (published and activated).
void SetNetwork(Engine& engine, bool on);
void SetRemoteValue(Engine& engine, std::string key, std::string value);

}  // namespace zorv
