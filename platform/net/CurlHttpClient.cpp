#include "CurlHttpClient.h"

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace plum {

namespace {

// curl's global state is made once for the process and left for the process to end with.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr long kMaxRedirects = 5;

}  // namespace

struct CurlHttpClient::Impl {
  struct Transfer {
    CURL* easy = nullptr;  // null for a request refused before it started
    HttpHandlers handlers;
    size_t limit = 0;
    size_t received = 0;
    std::string pending;  // arrived and not yet handed out
    bool ended = false;
    bool overLimit = false;
    CURLcode result = CURLE_OK;
    bool refused = false;
  };

  CURLM* multi = nullptr;
  RequestId nextId = 1;
  std::map<RequestId, std::unique_ptr<Transfer>> transfers;  // by handle: handed out in start order

  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    // Returning less than was offered makes curl abort the transfer with a write error.
    if (t->received + bytes > t->limit) {
      t->overLimit = true;
      return 0;
    }
    t->received += bytes;
    t->pending.append(data, bytes);
    return bytes;
  }

  void release(Transfer& t) {
    if (!t.easy) return;
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }

  HttpFailure failureOf(const Transfer& t) const {
    if (t.refused) return HttpFailure::Refused;
    if (t.overLimit || t.result == CURLE_FILESIZE_EXCEEDED) return HttpFailure::TooLarge;
    switch (t.result) {
      case CURLE_OPERATION_TIMEDOUT: return HttpFailure::TimedOut;
      case CURLE_UNSUPPORTED_PROTOCOL:
      case CURLE_URL_MALFORMAT:
      case CURLE_TOO_MANY_REDIRECTS: return HttpFailure::Refused;
      default: return HttpFailure::Network;
    }
  }

  CURL* makeEasy(const HttpRequest& r, Transfer& t) {
    CURL* e = curl_easy_init();
    if (!e) return nullptr;
    bool ok = curl_easy_setopt(e, CURLOPT_URL, r.url.c_str()) == CURLE_OK;
    // Only http and https, also after a redirect: a feed can never make us read a file or speak
    // another protocol.
    ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    if (!ok) {
      curl_easy_cleanup(e);
      return nullptr;
    }
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    long timeout = r.timeoutMs < 1 ? 1L : long(r.timeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout);
    // A body whose announced length is over the limit is refused before it comes; one that does
    // not announce its length is cut off by onBody.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.maxBytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Without this, ending a transfer whose lookup is still running would wait for the lookup:
    // with no network that can be seconds, inside a frame.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "PlumTwist/1.0");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    return e;
  }
};

CurlHttpClient::CurlHttpClient() : impl_(std::make_unique<Impl>()) {
  initCurlOnce();
  impl_->multi = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
  for (auto& [id, t] : impl_->transfers) impl_->release(*t);
  impl_->transfers.clear();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpClient::RequestId CurlHttpClient::get(HttpRequest request, HttpHandlers handlers) {
  RequestId id = impl_->nextId++;
  if (impl_->nextId == 0) impl_->nextId = 1;
  auto t = std::make_unique<Impl::Transfer>();
  t->handlers = std::move(handlers);
  t->limit = request.maxBytes;
  if (isFetchableUrl(request.url) && impl_->multi) t->easy = impl_->makeEasy(request, *t);
  if (t->easy && curl_multi_add_handle(impl_->multi, t->easy) != CURLM_OK) {
    curl_easy_cleanup(t->easy);
    t->easy = nullptr;
  }
  if (!t->easy) {
    // Refused outright: it fails on the next pump, like any other failure.
    t->ended = true;
    t->refused = true;
  }
  impl_->transfers.emplace(id, std::move(t));
  return id;
}

void CurlHttpClient::cancel(RequestId id) {
  auto it = impl_->transfers.find(id);
  if (it == impl_->transfers.end()) return;
  impl_->release(*it->second);
  impl_->transfers.erase(it);
}

void CurlHttpClient::pump() {
  Impl& m = *impl_;
  if (m.multi) {
    int running = 0;
    curl_multi_perform(m.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Impl::Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      if (!t) continue;
      t->ended = true;
      t->result = msg->data.result;
    }
  }
  // Hand out over a list of the handles as they are now: a handler may start or cancel requests.
  std::vector<RequestId> ids;
  ids.reserve(m.transfers.size());
  for (auto& [id, t] : m.transfers) ids.push_back(id);
  for (RequestId id : ids) {
    auto it = m.transfers.find(id);
    if (it == m.transfers.end()) continue;
    if (!it->second->pending.empty()) {
      std::string piece = std::move(it->second->pending);
      it->second->pending.clear();
      if (it->second->handlers.onData) it->second->handlers.onData(piece);
      it = m.transfers.find(id);  // the handler may have cancelled it
      if (it == m.transfers.end()) continue;
    }
    if (!it->second->ended) continue;
    std::unique_ptr<Impl::Transfer> done = std::move(it->second);
    m.transfers.erase(it);
    m.release(*done);
    bool complete = !done->refused && !done->overLimit && done->result == CURLE_OK;
    if (complete) {
      if (done->handlers.onComplete) done->handlers.onComplete();
    } else if (done->handlers.onError) {
      done->handlers.onError(m.failureOf(*done));
    }
  }
}

size_t CurlHttpClient::inFlight() const { return impl_->transfers.size(); }

void CurlHttpClient::waitForActivity(int maxMs) {
  Impl& m = *impl_;
  bool curlBusy = false;
  for (auto& [id, t] : m.transfers) {
    if (t->ended || !t->pending.empty()) return;  // news is already waiting to be handed out
    curlBusy = curlBusy || t->easy;
  }
  if (!curlBusy || !m.multi) return;
  curl_multi_poll(m.multi, nullptr, 0, maxMs < 0 ? 0 : maxMs, nullptr);
}

}  // namespace plum
