/*
 * Runs HTTP GETs on libcurl's multi interface without blocking, driven by one poll per service
 * phase. Get starts a transfer or queues a failure known at once; Poll lets curl move the
 * transfers on, turns the ended ones into results and only then runs the callbacks. The batch
 * leaves the shared lists before delivery, so a callback may itself start or cancel requests.
 * Nothing here locks, so all calls belong on the thread that polls.
 */
#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/failure.h"
#include "platform/services/http_client.h"

namespace zorv {
namespace {
struct Transfer {
  HttpRequestId id = 0;
  std::string url;
  CURL* easy = nullptr;
  HttpCallback done;
  std::string body;
  std::array<char, CURL_ERROR_SIZE> error{};
};

// Curl takes a return other than the full byte count as a write error and aborts the transfer. A
// body may arrive in several pieces, hence the append.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<Transfer*>(user)->body.append(data, size * count);
  return size * count;
}

struct Finished {
  HttpRequestId id = 0;
  std::string url;
  HttpCallback done;
  HttpResult result;
};
}  // namespace

struct CurlHttpClient::Impl {
  CURLM* multi = nullptr;
  CURLSH* share = nullptr;    // one cookie jar for every transfer
  CURL* cookieJar = nullptr;  // a handle on the shared jar, used only to clear it
  std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers;
  std::vector<Finished> early;                  // failures known when the request was made, reported at the next poll
  std::vector<HttpRequestId> cancelledInBatch;  // cancelled by a callback of the batch being delivered
  bool delivering = false;
  HttpRequestId nextId = 1;

  // Whether a perform would do anything: a socket is ready or one of curl's timers is due.
  // A perform walks every transfer and checks each socket on its own, so an idle frame with
  // many transfers waiting for their answers asks once, with one poll over all sockets.
  bool Due() {
    long timeoutMs = -1;
    curl_multi_timeout(multi, &timeoutMs);
    if (timeoutMs == 0) return true;
    int ready = 0;
    // The zero timeout makes this a check that returns at once. An error counts as due, so the
    // transfers are performed rather than left standing.
    if (curl_multi_wait(multi, nullptr, 0, 0, &ready) != CURLM_OK) return true;
    return ready > 0;
  }

  // Must run before the Transfer is destroyed: it has no destructor to free the easy handle, and
  // curl holds pointers into it until then.
  void Drop(Transfer& t) {
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
};

CurlHttpClient::CurlHttpClient() : impl_(std::make_unique<Impl>()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  impl_->multi = curl_multi_init();
  impl_->share = curl_share_init();
  if (impl_->share) curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  impl_->cookieJar = curl_easy_init();
  if (impl_->cookieJar && impl_->share) {
    curl_easy_setopt(impl_->cookieJar, CURLOPT_SHARE, impl_->share);
    curl_easy_setopt(impl_->cookieJar, CURLOPT_COOKIEFILE, "");
  }
}

CurlHttpClient::~CurlHttpClient() {
  // Easy handles go first, then the multi handle, then the share, because curl refuses to free a
  // share that is still in use.
  for (auto& [id, t] : impl_->transfers) impl_->Drop(*t);
  impl_->transfers.clear();
  if (impl_->cookieJar) curl_easy_cleanup(impl_->cookieJar);
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
  if (impl_->share) curl_share_cleanup(impl_->share);
  curl_global_cleanup();
}

HttpRequestId CurlHttpClient::Get(std::string url, double timeoutSeconds, HttpCallback done) {
  const HttpRequestId id = impl_->nextId++;
  auto fail = [&](std::string error) {
    HttpResult r;
    r.error = std::move(error);
    impl_->early.push_back(Finished{id, url, std::move(done), std::move(r)});
    return id;
  };
  if (networkDown_) return fail("Could not resolve host: network is down");
  if (!impl_->multi) return fail("HTTP client unavailable");

  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->url = url;
  t->easy = curl_easy_init();
  if (!t->easy) return fail("HTTP client unavailable");
  t->done = std::move(done);
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
  // Curl keeps raw pointers to the Transfer and its error buffer. They stay valid because it lives
  // on the heap: moving the unique_ptr into the map does not move the object.
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error.data());
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  // 2.5 seconds becomes 2500; 0 turns curl's limit off. Both branches are long, the type curl
  // reads from its variable arguments.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutSeconds > 0 ? std::lround(timeoutSeconds * 1000.0) : 0L);
  curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read from disk
  if (impl_->share) curl_easy_setopt(e, CURLOPT_SHARE, impl_->share);
  if (curl_multi_add_handle(impl_->multi, e) != CURLM_OK) {
    curl_easy_cleanup(e);
    t->easy = nullptr;
    return fail("HTTP client could not start the transfer");
  }
  impl_->transfers.emplace(id, std::move(t));
  return id;
}

void CurlHttpClient::Cancel(HttpRequestId id) {
  if (auto it = impl_->transfers.find(id); it != impl_->transfers.end()) {
    impl_->Drop(*it->second);
    impl_->transfers.erase(it);
  }
  std::erase_if(impl_->early, [id](const Finished& f) { return f.id == id; });
  // A request in the batch being delivered is in neither list any more, so its id is noted for
  // Poll to skip. If 4 and 5 ended together and the callback of 4 cancels 5, the callback of 5
  // does not run.
  if (impl_->delivering) impl_->cancelledInBatch.push_back(id);
}

void CurlHttpClient::ClearCookies() {
  if (impl_->cookieJar) curl_easy_setopt(impl_->cookieJar, CURLOPT_COOKIELIST, "ALL");
}

std::size_t CurlHttpClient::InFlight() const noexcept { return impl_->transfers.size() + impl_->early.size(); }

void CurlHttpClient::ServicePhase(Engine& engine) { Poll(&engine.log()); }

void CurlHttpClient::Poll(Log* log) {
  std::vector<Finished> finished;
  // Taking the list out first means a request that fails at once inside a callback waits for the
  // next poll, so a callback that keeps retrying cannot loop here.
  finished.swap(impl_->early);
  if (!impl_->transfers.empty() && impl_->Due()) {
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      if (!t) continue;
      HttpResult r;
      // Copied now because curl's message does not outlive the removal of its handle in Drop.
      const CURLcode code = msg->data.result;
      double total = 0;
      curl_easy_getinfo(t->easy, CURLINFO_TOTAL_TIME, &total);
      r.elapsed = total;
      if (code == CURLE_OK) {
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
        r.body = std::move(t->body);
        // Redirects are followed first, so this is normally the final answer's status: 204 is ok,
        // while 404 gives "HTTP error 404" and still keeps the body.
        r.ok = r.status > 0 && r.status < 400;
        if (!r.ok) r.error = "HTTP error " + std::to_string(r.status);
      } else {
        r.error = t->error[0] ? std::string(t->error.data()) : std::string(curl_easy_strerror(code));
      }
      const HttpRequestId id = t->id;
      Finished f{t->id, t->url, std::move(t->done), std::move(r)};
      impl_->Drop(*t);
      impl_->transfers.erase(id);  // t is gone from here on
      finished.push_back(std::move(f));
    }
  }
  impl_->delivering = true;
  for (Finished& f : finished) {
    if (std::find(impl_->cancelledInBatch.begin(), impl_->cancelledInBatch.end(), f.id) !=
        impl_->cancelledInBatch.end())
      continue;
    // One throwing callback must not cost the others their results, nor leave delivering set.
    try {
      if (f.done) f.done(f.result);
    } catch (...) {
      if (log) ReportException(*log, "HTTP callback for " + f.url);
    }
  }
  impl_->delivering = false;
  impl_->cancelledInBatch.clear();
}

}  // namespace zorv
