#pragma once
// Sandbox of the remote configuration service: values published "remotely", a fetch whose
// outcome the world file chooses, fetched and active value sets, activation and the
// information record. Completions run on the main thread in the service phase. Activated
// values are kept in a JSON file of the save folder, so a later run starts with them and a
// first run reads every key as absent until something is activated.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/service_registry.h"

namespace zorv {

class Clock;
class Log;

// What the next fetch does.
enum class RemoteFetchOutcome {
  Success,           // fetched values := published ones
  FailureThrottled,  // completes; last fetch failed, throttled until now + throttleSeconds
  FailureError,      // completes; last fetch failed with an error
  FailureOther,      // completes; last fetch failed for another reason
  Pending,           // completes; last fetch still pending
  Cancelled,         // the task ends cancelled (last fetch failed, other reason)
  Faulted,           // the task ends faulted (last fetch failed with an error)
  ThrowOnStart,      // starting the fetch fails; no completion
  Never,             // the fetch never completes
};

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Unknown, Throttled, Error };

struct RemoteConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;  // nothing fetched yet
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Unknown;
  double fetchTime = 0;         // real-time seconds of the last fetch that ended; 0 before any
  double throttledEndTime = 0;  // real-time seconds; meaningful when throttled
};

// How a fetch task ended.
struct RemoteFetchTask {
  bool IsCompleted = false;  // ran to its end (whatever the fetch status says)
  bool IsCanceled = false;
  bool IsFaulted = false;
  std::string error;  // for a faulted task
};

// The fetch's behaviour, set by the world file.
struct RemoteConfigScript {
  std::map<std::string, std::string> published;
  RemoteFetchOutcome outcome = RemoteFetchOutcome::Success;
  double latency = 0.5;          // real-time seconds until the fetch completes
  double activationLatency = 0;  // real-time seconds until an activation completes (next phase at least)
  double throttleSeconds = 3600;
};

class RemoteConfig final : public FrameService {
 public:
  using FetchDone = std::function<void(const RemoteFetchTask&)>;
  using ActivateDone = std::function<void(bool changed)>;

  // `persistFile` empty: nothing is kept between runs. An unreadable file is logged and ignored.
  RemoteConfig(const Clock& clock, Log& log, std::filesystem::path persistFile = {});

  void SetScript(RemoteConfigScript script) { script_ = std::move(script); }
  [[nodiscard]] const RemoteConfigScript& Script() const noexcept { return script_; }
  // Publishes (or replaces) one remote value; the next successful fetch brings it.
  void Publish(std::string key, std::string value) { script_.published[std::move(key)] = std::move(value); }

  // Starts a fetch; `done` runs on the main thread when it ends. Returns the start error text
  // when starting fails (nothing runs then), else nullopt. The cache expiration is recorded only:
  // the sandbox always fetches anew.
  std::optional<std::string> FetchAsync(double cacheExpirationSeconds, FetchDone done);
  // Makes the fetched values the active ones; `done` runs on the main thread.
  void ActivateAsync(ActivateDone done = {});
  // While the network is down a fetch ends failed with an error, as a real one does, whatever
  // the script says it would have brought (a start failure and a fetch that never ends stay so).
  void SetNetworkDown(bool down) noexcept { networkDown_ = down; }
  // Activates at once (tests). False when nothing new was fetched.
  bool ActivateNow();
  // Publishes a value and makes it active at once, as if fetched and activated (the scenario
  // command); it is kept like any activated value.
  void SetActiveValue(std::string key, std::string value);

  [[nodiscard]] const RemoteConfigInfo& Info() const noexcept { return info_; }
  [[nodiscard]] const std::map<std::string, std::string>& AllValues() const noexcept { return active_; }
  [[nodiscard]] const std::map<std::string, std::string>& FetchedValues() const noexcept { return fetched_; }
  [[nodiscard]] bool HasValue(std::string_view key) const;
  // Absent: false. "true" or "1" (any case) reads true.
  [[nodiscard]] bool GetBool(std::string_view key) const;
  // Absent: "".
  [[nodiscard]] std::string GetString(std::string_view key) const;

  [[nodiscard]] int FetchCount() const noexcept { return fetchCount_; }
  [[nodiscard]] double LastCacheExpiration() const noexcept { return lastCacheExpiration_; }

  void ServicePhase(Engine& engine) override;

 private:
  struct PendingFetch {
    double dueAt = 0;
    RemoteFetchOutcome outcome = RemoteFetchOutcome::Success;
    FetchDone done;
    bool startedOffline = false;
  };
  struct PendingActivation {
    double dueAt = 0;
    ActivateDone done;
  };
  void Complete(const PendingFetch& fetch, RemoteFetchTask& task);
  void Load();
  void Save();

  const Clock* clock_;
  Log* log_;
  std::filesystem::path file_;
  RemoteConfigScript script_;
  RemoteConfigInfo info_;
  std::map<std::string, std::string> fetched_;
  std::map<std::string, std::string> active_;
  std::vector<PendingFetch> fetches_;
  std::vector<PendingActivation> activations_;
  bool unactivated_ = false;  // a successful fetch waits for activation
  bool networkDown_ = false;
  int fetchCount_ = 0;
  double lastCacheExpiration_ = -1;
};

}  // namespace zorv
