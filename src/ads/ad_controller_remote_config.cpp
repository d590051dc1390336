// The remote configuration: fetching it, bounded by remoteFetchTimeout, and applying the
// device-settings document it brings. Every way out of a fetch ends in InitializeAdmob, so a
// dead network or a broken fetch never keeps the game on its first scene.
#include <exception>
#include <sstream>
#include <string>

#include "ad_policy/ad_constants.h"
#include "ads/ad_controller.h"
#include "platform/engine/engine.h"
#include "platform/services/remote_config.h"

namespace zorv {

namespace {

// Fetches the remote values under a time limit, takes the device-settings text from them into
// jsonDefaultValue and moves on to InitializeAdmob. FetchDataAsync numbers the fetch and keeps
// that number in fetch_ while it is open. The completion and FetchTimeout race for it: the first
// to find its number there clears it and carries on, the other returns. FetchComplete then goes by
// the service's last status, and only a success reads the values through FetchKeysFromFirebase.
std::string Seconds(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

void AdController::FetchFireBase() {
  try {
    FetchDataAsync();
  } catch (const std::exception& e) {
    engine().log().Error(e.what());
    // Closes the fetch, so a completion arriving after the exception is ignored and does not
    // initialise a second time.
    fetch_ = 0;
    InitializeAdmob();
  }
}

void AdController::FetchDataAsync() {
  auto* remote = engine().services().Find<RemoteConfig>();
  if (remote == nullptr) {
    engine().log().Warning("No remote configuration: the built-in device settings are used");
    InitializeAdmob();
    return;
  }
  const std::uint64_t fetch = ++fetchSerial_;
  // Set before FetchAsync, because a completion raised during that call must already find its
  // number.
  fetch_ = fetch;
  Handle<AdController> self = self_;
  // Holds a handle instead of this, since the controller may be gone when the fetch ends.
  auto error = remote->FetchAsync(0, [self, fetch](const RemoteFetchTask& task) {
    AdController* c = self.Get();
    if (c == nullptr || c->fetch_ != fetch) return;  // timed out meanwhile
    c->fetch_ = 0;
    c->FetchComplete(task);
  });
  if (error) {
    fetch_ = 0;
    engine().log().Error(*error);
    InitializeAdmob();
    return;
  }
  // If the completion already ran inside FetchAsync, fetch_ is 0 by now and the timeout will
  // simply return.
  StartSequence(FetchTimeout(fetch));
}

Sequence AdController::FetchTimeout(std::uint64_t fetch) {
  co_await WaitRealtime(remoteFetchTimeout);
  // Compares numbers, not just open or closed: if fetch 1 has ended and fetch 2 is running when
  // the first wait expires, 2 differs from 1 and the newer fetch is left alone.
  if (fetch_ != fetch) co_return;
  fetch_ = 0;
  engine().log().Warning("Fetch timed out: the built-in device settings are used");
  InitializeAdmob();
}

void AdController::FetchComplete(const RemoteFetchTask& task) {
  bool ended = false;  // InitializeAdmob has been reached for this fetch
  try {
    ZorvAnalysisManager* analytics = fbhandler.Get();
    auto report = [analytics](const char* name) {
      if (analytics) analytics->sendRemoteConfigAnalytics(name);
    };
    // These branches only report how the task ended; the path taken is chosen from lastFetchStatus
    // below.
    if (task.IsCanceled) {
      report("FETCH_CANCELED");
      engine().log().Info("Fetch canceled.");
    } else if (task.IsFaulted) {
      report("FETCH_ERROR");
      engine().log().Info("Fetch encountered an error.");
    } else if (task.IsCompleted) {
      report("FETCH_COMPLETED");
      engine().log().Info("Fetch completed successfully!");
    }
    auto* remote = engine().services().Find<RemoteConfig>();
    ZORV_GUARD(remote != nullptr);
    const RemoteConfigInfo info = remote->Info();
    switch (info.lastFetchStatus) {
      case LastFetchStatus::Success: {
        Handle<AdController> self = self_;
        // The callback only logs. It looks up the controller and the service again, as either may
        // have gone meanwhile.
        remote->ActivateAsync([self](bool) {
          AdController* c = self.Get();
          if (c == nullptr) return;
          auto* r = c->engine().services().Find<RemoteConfig>();
          const double fetchTime = r ? r->Info().fetchTime : 0;
          c->engine().log().Info("Remote data loaded and ready (last fetch time " + Seconds(fetchTime) + ").");
        });
        // Set before the call, as in the other cases, so an exception thrown inside it does not
        // lead to a second initialisation at the end.
        ended = true;
        FetchKeysFromFirebase();
        break;
      }
      case LastFetchStatus::Failure:
        if (analytics) analytics->sendRemoteConfigDeviceAnalytics("LOCAL_JSON");
        engine().log().Info(AdConstants::Colorize("Firebase Local Json Activated", "Red", true));
        ended = true;
        InitializeAdmob();
        if (info.lastFetchFailureReason == FetchFailureReason::Throttled) {
          report("FETCH_COMPLETED_UNZIPPING_THROTTLED");
          engine().log().Info("Fetch throttled until " + Seconds(info.throttledEndTime));
        } else if (info.lastFetchFailureReason == FetchFailureReason::Error) {
          report("FETCH_COMPLETED_UNZIPPING_ERROR");
          engine().log().Info("Fetch failed for unknown reason");
        }
        break;
      case LastFetchStatus::Pending:
        report("FETCH_COMPLETED_UNZIPPED_PENDING");
        engine().log().Info("Latest Fetch call still pending.");
        // Waiting on would leave the game on its first scene: go on with the built-in document.
        ended = true;
        InitializeAdmob();
        break;
    }
  } catch (const std::exception& e) {
    engine().log().Error(e.what());
  }
  // Reached when an exception came before a path was chosen, or the status matched no case.
  if (!ended) InitializeAdmob();
}

void AdController::FetchKeysFromFirebase() {
  try {
    auto* remote = engine().services().Find<RemoteConfig>();
    fetchValue = remote ? remote->AllValues() : RemoteValues{};
    // Listeners get the values before the document is searched for; if one throws,
    // jsonDefaultValue keeps its previous text.
    FirebaseRemoteConfigSuccess(fetchValue);
    for (const auto& [key, value] : fetchValue) {
      // The document's key may be given as a part of the configured name.
      if (!key.empty() && remoteConfigJsonVariablsName.find(key) != std::string::npos) {
        // An empty value keeps the present document, and the search still stops at this first
        // match.
        if (!value.empty()) jsonDefaultValue = value;
        break;
      }
    }
  } catch (const std::exception& e) {
    engine().log().Error(e.what());
  }
  if (fbhandler) fbhandler->sendRemoteConfigDeviceAnalytics("ONLINE_JSON");
  engine().log().Info(AdConstants::Colorize("Firebase Online Json Activated", "Green", true));
  // Stands outside the try block, so it also runs when reading the values failed.
  InitializeAdmob();
}

void AdController::FirebaseRemoteConfigSuccess(const RemoteValues& values) {
  AdListeners::FirebaseRemoteConfigSuccess(values);
}

}  // namespace zorv
