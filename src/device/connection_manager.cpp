/*
 * Checks for internet by requesting all listed addresses side by side and giving the caller one
 * verdict. CheckConnection numbers the check, sets the shared policy flags and starts one TestURL
 * sequence for each address. The first success or the last failure goes through EndCheck, which
 * moves the number on, so sequences still waiting find themselves out of date and stop without
 * answering. Disabling the manager during a check ends it the same way, but the answer goes
 * through the main-thread queue.
 */
#include "device/connection_manager.h"

#include <utility>

#include "ad_policy/ad_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/failure.h"
#include "platform/engine/process_statics.h"
#include "platform/services/main_thread_dispatcher.h"

namespace zorv {

void RegisterWebsiteSettingsData(Resources& resources, std::vector<std::string> websitesToPing) {
  resources.Register("WebsiteSettingsData", [sites = std::move(websitesToPing)](GameObject& object) {
    object.AddComponent<WebsiteSettings>().websitesToPing = sites;
  });
}

namespace ZorvInternetAvailability {

Handle<ConnectionManager> ConnectionManager::instance;

namespace {
// The constant exists so that the registration runs during static initialisation. It hands over
// one function that empties the shared handle and one that describes it.
const bool kStaticsRegistered = ProcessStatics::Register(
    [] { ConnectionManager::instance.Reset(); },
    [] { return std::string("ConnectionManager::instance ") + (ConnectionManager::instance.Raw() ? "set" : "empty"); });

std::string Framed(std::string_view what, std::string_view url) {
  return "=============== " + std::string(what) + std::string(url) + " ===============";
}
}  // namespace

std::string_view ConnectionResultName(ConnectionResult result) noexcept {
  switch (result) {
    case ConnectionResult::Working: return "Working";
    case ConnectionResult::NetorkCardDisabled: return "NetorkCardDisabled";
    case ConnectionResult::CannotReachWebsite: return "CannotReachWebsite";
  }
  return "";
}

void Network::IsAvailable(const CompleteMethod& completeMethod) {
  // No network card is looked at: the two policy flags alone decide, and the caller gets the same
  // result whether a check is running or the internet is already known to work.
  if (AdConstants::isInternetBeingChecked || AdConstants::isInternetAvaialble) {
    if (completeMethod) completeMethod(ConnectionResult::NetorkCardDisabled);
    return;
  }
  ConnectionManager* manager = ConnectionManager::Instance();
  ZORV_GUARD(manager != nullptr);
  manager->CheckConnection(completeMethod);
}

ConnectionManager* ConnectionManager::Instance() {
  if (instance) return instance.Get();
  Engine* engine = Engine::Current();
  ZORV_GUARD(engine != nullptr, nullptr);
  GameObject& object = engine->CreateObject("ConnectionManager");
  ConnectionManager& made = object.AddComponent<ConnectionManager>();
  // OnCreate also claims an empty handle, so this assignment matters only if that has not happened
  // yet.
  if (!instance) instance = made.HandleAs<ConnectionManager>();
  return instance.Get();
}

void ConnectionManager::OnCreate() {
  if (!instance) instance = HandleAs<ConnectionManager>();
}

void ConnectionManager::OnDisable() {
  // The scene that holds the manager is going (or the object is switched off): its probes are
  // dropped with it, so the check ends here and must not leave the policy marked "checking".
  if (!checkRunning_) return;
  if (HttpClient* http = engine().services().Find<HttpClient>())
    for (const auto& probe : probes_)
      if (!probe->answered) http->Cancel(probe->request);
  log().Info("=============== Internet check ended with its scene ===============");
  // Moved out first, because EndCheck empties the member.
  CompleteMethod caller = std::move(completeMethod_);
  // In this class the flag means that the check is decided, not that the internet works; it is set
  // after failures too. The verdict itself is in AdConstants::isInternetAvaialble.
  isInternetAvailable = true;
  AdConstants::isInternetAvaialble = false;
  EndCheck();
  // The caller (the ad controller waits on its first check to start the ads SDK) still hears
  // once; from the main-thread queue, so not from inside the scene's teardown.
  if (caller)
    engine().services().GetOrCreate<MainThreadQueue>().Enqueue(
        [caller = std::move(caller)] { caller(ConnectionResult::CannotReachWebsite); });
}

void ConnectionManager::OnDestroy() {
  // A second manager must not clear the handle of the one that holds it.
  if (instance.Get() == this) instance.Reset();
}

void ConnectionManager::EndCheck() {
  checkRunning_ = false;
  completeMethod_ = nullptr;
  // Sequences compare their stored number with this one after waiting. The first check runs as 1,
  // its end makes it 2 and the next check runs as 3, so a late probe of the first can't decide the
  // next.
  ++check_;
  probes_.clear();
  AdConstants::isInternetBeingChecked = false;
}

std::vector<std::string> ConnectionManager::LoadWebsites() {
  GameObject* copy = engine().Instantiate("WebsiteSettingsData", &gameObject());
  // An empty list is not an error here; CheckConnection turns it into CannotReachWebsite.
  if (!copy) return {};
  std::vector<std::string> sites;
  if (const auto* settings = copy->GetComponent<WebsiteSettings>()) sites = settings->websitesToPing;
  engine().Destroy(*copy);
  return sites;
}

void ConnectionManager::CheckConnection(const CompleteMethod& completeMethod) {
  isInternetAvailable = false;
  ++check_;
  probes_.clear();
  // Marked at once: a second request in this same frame is answered, not probed again.
  checkRunning_ = true;
  completeMethod_ = completeMethod;
  AdConstants::isInternetBeingChecked = true;

  const std::vector<std::string> sites = LoadWebsites();
  MainThreadDispatcher::Ensure(engine());
  HttpClient* http = engine().services().Find<HttpClient>();
  if (sites.empty() || http == nullptr) {
    // Nothing to probe: no page can ever arrive, so say so now instead of never.
    log().Warning(sites.empty() ? "=============== No website to check the internet at ==============="
                                : "=============== No HTTP client to check the internet with ===============");
    isInternetAvailable = true;
    AdConstants::isInternetAvaialble = false;
    // Ended before answering, so a caller that asks again from inside its callback starts a new
    // check instead of being told that one is running.
    EndCheck();
    if (completeMethod) completeMethod(ConnectionResult::CannotReachWebsite);
    return;
  }
  // Counts the probes that have not failed yet, so it must be set before a sequence can report a
  // failure.
  availableServers = static_cast<std::int32_t>(sites.size());
  for (const std::string& url : sites) StartSequence(TestURL(url, completeMethod));
}

// Both parameters are taken by value because the sequence outlives the caller's list of addresses,
// and because EndCheck clears the manager's own copy of the callback before the answer is given.
Sequence ConnectionManager::TestURL(std::string url, CompleteMethod completeMethod) {
  auto probe = std::make_shared<Probe>();
  probe->check = check_;
  probes_.push_back(probe);
  log().Info(Framed("Checking Internet at ", url));

  HttpClient* http = engine().services().Find<HttpClient>();
  if (http == nullptr) co_return;
  http->ClearCookies();
  // The callback just records the outcome. It shares ownership of the probe, so it can still write
  // there after EndCheck has cleared the list.
  probe->request = http->Get(url, kProbeTimeout, [probe](const HttpResult& result) {
    probe->result = result;
    probe->answered = true;
  });
  Probe* p = probe.get();
  co_await WaitUntil([p] { return p->answered; });
  // Failures wait here as well, and the test for an existing verdict comes after the wait, so
  // another probe may decide the check in the meantime.
  co_await WaitRealtime(kSettleSeconds);

  // Decided by another probe, or a probe of an earlier check.
  if (probe->check != check_ || isInternetAvailable) co_return;
  const HttpResult& result = probe->result;
  // A completed request can still count as a failure: status 404 fails, 204 passes if no error
  // text came with it.
  if (!result.ok || result.status >= 400 || !result.error.empty()) {
    log().Info(Framed("Failed Internet at ", url));
    ConnectionFailed(completeMethod);
    co_return;
  }
  isInternetAvailable = true;
  AdConstants::isInternetAvaialble = true;
  EndCheck();
  log().Info(Framed("Working Internet at ", url));
  if (url.find("google") != std::string::npos) {
    log().Info("=============== GOOGLE IS WORKING ===============");
  } else if (url.find("baidu") != std::string::npos) {
    log().Info("=============== BAIDU IS WORKING ===============");
  }
  if (completeMethod) completeMethod(ConnectionResult::Working);
}

void ConnectionManager::ConnectionFailed(const CompleteMethod& completeMethod) {
  // With three addresses the count goes 3, 2, 1, 0, and only the third failure gives the verdict;
  // the first two return below.
  --availableServers;
  if (availableServers > 0) return;
  isInternetAvailable = true;
  AdConstants::isInternetAvaialble = false;
  EndCheck();
  if (completeMethod) completeMethod(ConnectionResult::CannotReachWebsite);
}

}  // namespace ZorvInternetAvailability
}  // namespace zorv
