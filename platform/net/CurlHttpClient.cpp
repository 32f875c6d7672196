#include "CurlHttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/LateLibrary.h"

namespace plum {

namespace {

// libcurl is opened on the first request, not at start: with what it loads itself (TLS, name
// lookup, compression) it is about a fifth of the libraries the game would otherwise load before
// its first frame, which needs none of them. These are the few functions the client calls.
struct Curl {
  CURLcode (*globalInit)(long) = nullptr;
  CURL* (*easyInit)() = nullptr;
  CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easyCleanup)(CURL*) = nullptr;
  CURLM* (*multiInit)() = nullptr;
  CURLMcode (*multiAddHandle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multiRemoveHandle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multiPerform)(CURLM*, int*) = nullptr;
  CURLMsg* (*multiInfoRead)(CURLM*, int*) = nullptr;
  CURLMcode (*multiPoll)(CURLM*, curl_waitfd[], unsigned, int, int*) = nullptr;
  CURLMcode (*multiCleanup)(CURLM*) = nullptr;
  bool ok = false;
};

// Binds the functions the client calls. Not ok when the library cannot be opened or lacks a
// function: every request then fails as the network would. Its global state is left for the
// process to end with.
void bindCurl(void* l, Curl& c) {
  c.ok = l && bindSymbol(l, "curl_global_init", c.globalInit) && bindSymbol(l, "curl_easy_init", c.easyInit) &&
         bindSymbol(l, "curl_easy_setopt", c.easySetopt) && bindSymbol(l, "curl_easy_getinfo", c.easyGetinfo) &&
         bindSymbol(l, "curl_easy_cleanup", c.easyCleanup) && bindSymbol(l, "curl_multi_init", c.multiInit) &&
         bindSymbol(l, "curl_multi_add_handle", c.multiAddHandle) &&
         bindSymbol(l, "curl_multi_remove_handle", c.multiRemoveHandle) &&
         bindSymbol(l, "curl_multi_perform", c.multiPerform) && bindSymbol(l, "curl_multi_info_read", c.multiInfoRead) &&
         bindSymbol(l, "curl_multi_poll", c.multiPoll) && bindSymbol(l, "curl_multi_cleanup", c.multiCleanup) &&
         c.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

const Curl& curlFrom(const std::string& file) { return openOnce<Curl>(file, bindCurl); }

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
    std::optional<HttpRequest> held;  // asked while requests were held, not started yet
  };

  std::string library;       // the file libcurl is opened from
  const Curl* curl = nullptr;  // once a request asked for it
  CURLM* multi = nullptr;
  bool holding = false;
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

  // libcurl and a multi handle, opened on the first request; null when they cannot be.
  CURLM* open() {
    if (!curl) {
      curl = &curlFrom(library);
      if (curl->ok) multi = curl->multiInit();
    }
    return multi;
  }

  void release(Transfer& t) {
    if (!t.easy) return;
    curl->multiRemoveHandle(multi, t.easy);
    curl->easyCleanup(t.easy);
    t.easy = nullptr;
  }

  // Starts the transfer on curl, or marks it refused.
  void start(const HttpRequest& request, Transfer& t);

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
    const Curl& c = *curl;
    CURL* e = c.easyInit();
    if (!e) return nullptr;
    bool ok = c.easySetopt(e, CURLOPT_URL, r.url.c_str()) == CURLE_OK;
    // Only http and https, also after a redirect: a feed can never make us read a file or speak
    // another protocol.
    ok = ok && c.easySetopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && c.easySetopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    if (!ok) {
      c.easyCleanup(e);
      return nullptr;
    }
    c.easySetopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    c.easySetopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    long timeout = r.timeoutMs < 1 ? 1L : long(r.timeoutMs);
    c.easySetopt(e, CURLOPT_TIMEOUT_MS, timeout);
    // A body whose announced length is over the limit is refused before it comes; one that does
    // not announce its length is cut off by onBody.
    c.easySetopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.maxBytes));
    c.easySetopt(e, CURLOPT_NOSIGNAL, 1L);
    // Without this, ending a transfer whose lookup is still running would wait for the lookup:
    // with no network that can be seconds, inside a frame.
    c.easySetopt(e, CURLOPT_QUICK_EXIT, 1L);
    c.easySetopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    c.easySetopt(e, CURLOPT_USERAGENT, "PlumTwist/1.0");
    c.easySetopt(e, CURLOPT_WRITEFUNCTION, &Impl::onBody);
    c.easySetopt(e, CURLOPT_WRITEDATA, &t);
    c.easySetopt(e, CURLOPT_PRIVATE, &t);
    return e;
  }
};

CurlHttpClient::CurlHttpClient(std::string library) : impl_(std::make_unique<Impl>()) {
  impl_->library = std::move(library);
}

CurlHttpClient::~CurlHttpClient() {
  for (auto& [id, t] : impl_->transfers) impl_->release(*t);
  impl_->transfers.clear();
  if (impl_->multi) impl_->curl->multiCleanup(impl_->multi);
}

void CurlHttpClient::Impl::start(const HttpRequest& request, Transfer& t) {
  if (isFetchableUrl(request.url) && !open()) {
    // No libcurl to open: it fails on the next pump as with no network.
    t.ended = true;
    t.result = CURLE_FAILED_INIT;
    return;
  }
  if (isFetchableUrl(request.url)) t.easy = makeEasy(request, t);
  if (t.easy && curl->multiAddHandle(multi, t.easy) != CURLM_OK) {
    curl->easyCleanup(t.easy);
    t.easy = nullptr;
  }
  if (!t.easy) {
    // Refused outright: it fails on the next pump, like any other failure.
    t.ended = true;
    t.refused = true;
  }
}

HttpClient::RequestId CurlHttpClient::get(HttpRequest request, HttpHandlers handlers) {
  RequestId id = impl_->nextId++;
  if (impl_->nextId == 0) impl_->nextId = 1;
  auto t = std::make_unique<Impl::Transfer>();
  t->handlers = std::move(handlers);
  t->limit = request.maxBytes;
  if (impl_->holding) t->held = std::move(request);
  else impl_->start(request, *t);
  impl_->transfers.emplace(id, std::move(t));
  return id;
}

void CurlHttpClient::holdRequests(bool hold) {
  impl_->holding = hold;
  if (hold) return;
  for (auto& [id, t] : impl_->transfers)
    if (t->held) {
      HttpRequest request = std::move(*t->held);
      t->held.reset();
      impl_->start(request, *t);
    }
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
    m.curl->multiPerform(m.multi, &running);
    int left = 0;
    while (CURLMsg* msg = m.curl->multiInfoRead(m.multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Impl::Transfer* t = nullptr;
      m.curl->easyGetinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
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
  m.curl->multiPoll(m.multi, nullptr, 0, maxMs < 0 ? 0 : maxMs, nullptr);
}

}  // namespace plum
