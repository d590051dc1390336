#pragma once
// The internet check: downloads every address of the "WebsiteSettingsData" list side by side;
// the first page that arrives without error, 2 s after it arrived, proves connectivity, and the
// check fails only when every page has failed. The verdict is kept in the ad policy flags.
//
// A check is marked running from the moment it is asked for, so two requests in one frame start
// one check; and its end, by verdict or by the manager going away with its scene, always clears
// the mark, so a later request can probe again. A check cut short with its scene still answers
// its caller once, `CannotReachWebsite`, on the next frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/sequence.h"
#include "platform/services/http_client.h"

namespace zorv {

class Resources;

// The list of addresses the check probes, carried by the "WebsiteSettingsData" template.
class WebsiteSettings : public Component {
 public:
  std::vector<std::string> websitesToPing;
};

// Registers the "WebsiteSettingsData" template with these addresses.
void RegisterWebsiteSettingsData(Resources& resources, std::vector<std::string> websitesToPing);

namespace ZorvInternetAvailability {

enum class ConnectionResult : std::int32_t { Working = 0, NetorkCardDisabled = 1, CannotReachWebsite = 2 };
[[nodiscard]] std::string_view ConnectionResultName(ConnectionResult result) noexcept;

using CompleteMethod = std::function<void(ConnectionResult)>;

class ConnectionManager : public Component {
 public:
  static constexpr double kProbeTimeout = 7.0;
  static constexpr double kSettleSeconds = 2.0;

  static Handle<ConnectionManager> instance;
  // The live manager; made on an object named "ConnectionManager" in the active scene when
  // there is none. nullptr only without a running engine.
  [[nodiscard]] static ConnectionManager* Instance();

  std::int32_t availableServers = 0;
  bool isInternetAvailable = false;

  void CheckConnection(const CompleteMethod& completeMethod);
  Sequence TestURL(std::string url, CompleteMethod completeMethod);
  void ConnectionFailed(const CompleteMethod& completeMethod);

 private:
  struct Probe {
    std::uint64_t check = 0;
    HttpRequestId request = 0;
    bool answered = false;
    HttpResult result;
  };

  void OnCreate() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The verdict (or nothing, on teardown) ends the running check.
  void EndCheck();
  [[nodiscard]] std::vector<std::string> LoadWebsites();

  std::uint64_t check_ = 0;  // the running check's number; probes of older ones are ignored
  bool checkRunning_ = false;
  CompleteMethod completeMethod_;               // the running check's caller
  std::vector<std::shared_ptr<Probe>> probes_;  // of the running check, for cancelling on teardown
};

struct Network {
  // Answers `NetorkCardDisabled` at once while a check runs or once the internet is known to
  // work; else starts a check whose verdict `completeMethod` hears exactly once.
  static void IsAvailable(const CompleteMethod& completeMethod);
};

}  // namespace ZorvInternetAvailability
}  // namespace zorv
