/*
 * Simulates the fetch and activate cycle of a remote configuration service on the engine's
 * real-time clock. FetchAsync and ActivateAsync only queue work with a due time; ServicePhase
 * later ends what is due and runs the callbacks. A successful fetch copies the published values
 * into the fetched set, and an activation copies that set over the active one, which the key
 * lookups read. A changed active set is saved to disk and loaded again by the constructor.
 */
#include "platform/services/remote_config.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/engine/clock.h"
#include "platform/engine/engine.h"
#include "platform/engine/failure.h"
#include "platform/engine/log.h"
#include "platform/services/json_reader.h"

namespace zorv {
namespace {
// Tolerance in seconds, so a due time that rounding left just above the current time still counts
// as reached.
constexpr double kEpsilon = 1e-9;

// Lowercases a copy, so "TRUE" and "1" are true while "yes" or " 1" are false. The lambda takes
// unsigned char because std::tolower is undefined for negative values.
bool TruthText(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "true" || lower == "1";
}
}  // namespace

RemoteConfig::RemoteConfig(const Clock& clock, Log& log, std::filesystem::path persistFile)
    : clock_(&clock), log_(&log), file_(std::move(persistFile)) {
  Load();
}

// The outcome and due time are fixed here, but the published values and throttle length are read
// when the fetch ends. The count and the cache expiration are recorded even for a fetch that fails
// to start.
std::optional<std::string> RemoteConfig::FetchAsync(double cacheExpirationSeconds, FetchDone done) {
  ++fetchCount_;
  lastCacheExpiration_ = cacheExpirationSeconds;
  const RemoteFetchOutcome outcome = script_.outcome;
  if (outcome == RemoteFetchOutcome::ThrowOnStart)
    return std::string("Remote configuration fetch could not be started");
  // Looks like a normal start to the caller, but nothing is queued, so the callback is dropped and
  // never runs.
  if (outcome == RemoteFetchOutcome::Never) return std::nullopt;
  // A negative latency counts as 0. With the clock at 10 and a latency of 0.5 the fetch is due at
  // 10.5. The network state is stored too, because a fetch begun offline fails even if the network
  // is back by then.
  fetches_.push_back(
      PendingFetch{clock_->RealTime() + std::max(0.0, script_.latency), outcome, std::move(done), networkDown_});
  return std::nullopt;
}

// Even with no latency the activation waits for a ServicePhase. It takes the fetched set as it
// stands then, so a fetch that ends in between is included.
void RemoteConfig::ActivateAsync(ActivateDone done) {
  activations_.push_back(
      PendingActivation{clock_->RealTime() + std::max(0.0, script_.activationLatency), std::move(done)});
}

// Replaces the whole active set, so keys absent from the fetched set disappear. Fetching values
// equal to the active ones uses up the pending flag but returns false and writes no file.
bool RemoteConfig::ActivateNow() {
  if (!unactivated_) return false;
  unactivated_ = false;
  const bool changed = active_ != fetched_;
  active_ = fetched_;
  if (changed) Save();
  return changed;
}

// Writes all three sets, since a value put only in the active one would be lost at the next fetch
// and activation. The arguments are moved only in the last assignment, after both copies are made.
void RemoteConfig::SetActiveValue(std::string key, std::string value) {
  script_.published[key] = value;
  fetched_[key] = value;
  active_[std::move(key)] = std::move(value);
  Save();
}

bool RemoteConfig::HasValue(std::string_view key) const { return active_.find(std::string(key)) != active_.end(); }

bool RemoteConfig::GetBool(std::string_view key) const {
  auto it = active_.find(std::string(key));
  return it != active_.end() && TruthText(it->second);
}

std::string RemoteConfig::GetString(std::string_view key) const {
  auto it = active_.find(std::string(key));
  return it == active_.end() ? std::string() : it->second;
}

// Turns one due fetch into its task result and the information record. The task starts out as
// completed; the cancelled and faulted cases take that back.
void RemoteConfig::Complete(const PendingFetch& fetch, RemoteFetchTask& task) {
  const double now = clock_->RealTime();
  task.IsCompleted = true;
  // A copy, because being offline may turn the scripted outcome into FailureError. Cancelled and
  // Faulted pass through unchanged.
  RemoteFetchOutcome outcome = fetch.outcome;
  // Down at the start or at the end: no answer can have come.
  if ((networkDown_ || fetch.startedOffline) &&
      (outcome == RemoteFetchOutcome::Success || outcome == RemoteFetchOutcome::FailureThrottled ||
       outcome == RemoteFetchOutcome::FailureOther || outcome == RemoteFetchOutcome::Pending))
    outcome = RemoteFetchOutcome::FailureError;
  switch (outcome) {
    case RemoteFetchOutcome::Success:
      // Taken at completion, so values published while the fetch was under way are included. The
      // active set stays as it is until an activation.
      fetched_ = script_.published;
      unactivated_ = true;
      info_.lastFetchStatus = LastFetchStatus::Success;
      info_.lastFetchFailureReason = FetchFailureReason::Unknown;
      info_.fetchTime = now;
      break;
    case RemoteFetchOutcome::FailureThrottled:
      info_.lastFetchStatus = LastFetchStatus::Failure;
      info_.lastFetchFailureReason = FetchFailureReason::Throttled;
      // A fetch ending at 100 with 3600 throttle seconds gives 3700. The time is only recorded;
      // FetchAsync does not consult it.
      info_.throttledEndTime = now + script_.throttleSeconds;
      break;
    case RemoteFetchOutcome::FailureError:
      info_.lastFetchStatus = LastFetchStatus::Failure;
      info_.lastFetchFailureReason = FetchFailureReason::Error;
      break;
    case RemoteFetchOutcome::FailureOther:
      info_.lastFetchStatus = LastFetchStatus::Failure;
      info_.lastFetchFailureReason = FetchFailureReason::Unknown;
      break;
    case RemoteFetchOutcome::Pending: info_.lastFetchStatus = LastFetchStatus::Pending; break;
    case RemoteFetchOutcome::Cancelled:
      task.IsCompleted = false;
      task.IsCanceled = true;
      info_.lastFetchStatus = LastFetchStatus::Failure;
      info_.lastFetchFailureReason = FetchFailureReason::Unknown;
      break;
    case RemoteFetchOutcome::Faulted:
      task.IsCompleted = false;
      task.IsFaulted = true;
      task.error = "Remote configuration fetch failed";
      info_.lastFetchStatus = LastFetchStatus::Failure;
      info_.lastFetchFailureReason = FetchFailureReason::Error;
      break;
    // FetchAsync returns before queueing these two, so they do not arrive here.
    case RemoteFetchOutcome::ThrowOnStart:
    case RemoteFetchOutcome::Never: break;
  }
}

void RemoteConfig::ServicePhase(Engine& engine) {
  if (activations_.empty() && fetches_.empty()) return;
  const double now = clock_->RealTime();
  // Activations first: one asked for by a fetch's completion ends in a later frame.
  if (!activations_.empty()) {
    // Due entries leave the queue before any callback runs, because a callback may queue another
    // activation and reallocate the vector. The erase below repeats the same test with the same
    // time, so it removes exactly the entries moved from.
    std::vector<PendingActivation> due;
    for (PendingActivation& a : activations_)
      if (a.dueAt <= now + kEpsilon) due.push_back(std::move(a));
    std::erase_if(activations_, [now](const PendingActivation& a) { return a.dueAt <= now + kEpsilon; });
    for (PendingActivation& a : due) {
      // When two activations are due together, the first takes the fetched values and the second
      // reports no change.
      const bool changed = ActivateNow();
      // A throwing callback is reported here, so the remaining due entries still end.
      try {
        if (a.done) a.done(changed);
      } catch (...) {
        ReportException(engine.log(), "remote configuration activation");
      }
    }
  }
  if (!fetches_.empty()) {
    std::vector<PendingFetch> due;
    for (PendingFetch& f : fetches_)
      if (f.dueAt <= now + kEpsilon) due.push_back(std::move(f));
    std::erase_if(fetches_, [now](const PendingFetch& f) { return f.dueAt <= now + kEpsilon; });
    for (PendingFetch& f : due) {
      RemoteFetchTask task;
      // Runs before the callback, which can therefore already read the new Info() and fetched
      // values.
      Complete(f, task);
      try {
        if (f.done) f.done(task);
      } catch (...) {
        ReportException(engine.log(), "remote configuration fetch");
      }
    }
  }
}

// Takes the file whole or not at all: values are collected aside, and a single one that is not a
// string rejects them all. A missing file is a normal first run and is not logged.
void RemoteConfig::Load() {
  if (file_.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc;
  std::string readError;
  std::map<std::string, std::string> values;
  // The order matters: operator[] on a non-const JSON object would insert a missing member, so
  // contains() is asked first.
  bool good =
      ReadJson(text.str(), doc, readError) && doc.is_object() && doc.contains("active") && doc["active"].is_object();
  if (good) {
    for (const auto& [key, value] : doc["active"].items()) {
      if (!value.is_string()) {
        good = false;
        break;
      }
      values[key] = value.get<std::string>();
    }
  }
  if (!good) {
    log_->Warning("Remote configuration: ignoring the unreadable file " + file_.string());
    return;
  }
  active_ = std::move(values);
  fetched_ = active_;
}

// Failures are logged and not returned; the values in memory stay active either way.
void RemoteConfig::Save() {
  if (file_.empty()) return;
  nlohmann::json doc = {{"active", nlohmann::json(active_)}};
  const std::string text = doc.dump(2);
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // Written beside and renamed over, so a killed run leaves the old file or the new one.
  std::filesystem::path temp = file_;
  temp += ".tmp";
  {
    // Cleared first, so an older error is not reported as the reason; 0 afterwards means none is
    // known.
    errno = 0;
    // The enclosing block closes the stream before the rename below.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Pushes out buffered text, so that a full disk, for example, shows in the stream state tested
    // next.
    out.flush();
    if (!out) {
      // Copied at once, since the calls that build the message may change errno.
      const int reason = errno;
      log_->Error("Remote configuration: cannot write " + temp.string() +
                  (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()) +
                  "; the active values hold for this run only");
      std::filesystem::remove(temp, ec);
      return;
    }
  }
  std::filesystem::rename(temp, file_, ec);
  if (ec) {
    log_->Error("Remote configuration: cannot replace " + file_.string() + ": " + ec.message() +
                "; the active values hold for this run only");
    // Reuses the error code, so the message above has to be built first.
    std::filesystem::remove(temp, ec);
  }
}

}  // namespace zorv
