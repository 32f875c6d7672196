/*
 * Numbers each request, keeps its handlers in a map under that number and hands the transfer to
 * the page. Events come back through plum_web_http_event, which reaches a client only while its
 * pump() has set gPumping. An end, a failure or cancel() takes the handlers out of the map, so
 * later events for that number are dropped.
 */
#include "FetchHttpClient.h"

#include <string_view>

#include "Browser.h"

namespace plum::web {

namespace {
FetchHttpClient* gPumping = nullptr;  // the client whose pump() hands out the page's events

HttpFailure failureOf(size_t kind) {
  switch (kind) {
    case 1: return HttpFailure::Refused;
    case 3: return HttpFailure::TimedOut;
    case 4: return HttpFailure::TooLarge;
    default: return HttpFailure::Network;
  }
}
}  // namespace

HttpClient::RequestId FetchHttpClient::get(HttpRequest request, HttpHandlers handlers) {
  RequestId id = ++last_;
  requests_[id] = std::move(handlers);
  if (!isFetchableUrl(request.url)) {
    refused_.push_back(id);
    return id;
  }
  double timeout = request.timeoutMs > 0 ? request.timeoutMs : 0;
  pw_http_get(id, request.url.c_str(), timeout, double(request.maxBytes));
  return id;
}

void FetchHttpClient::cancel(RequestId id) {
  if (requests_.erase(id)) pw_http_cancel(id);
}

void FetchHttpClient::pump() {
  std::vector<RequestId> refused;
  refused.swap(refused_);
  // The list was swapped out first, so a refused get() made inside an error handler waits for the
  // next pump. Size 1 becomes Refused.
  for (RequestId id : refused) event(id, 2, nullptr, 1);
  FetchHttpClient* outer = gPumping;
  gPumping = this;
  pw_http_drain();
  gPumping = outer;
}

void FetchHttpClient::event(RequestId id, int kind, const char* data, size_t size) {
  auto it = requests_.find(id);
  if (it == requests_.end()) return;
  if (kind == 0) {
    if (it->second.onData) it->second.onData(std::string_view(data, size));
    return;
  }
  // Taken out of the map before the call, so the handler may start or cancel requests freely.
  HttpHandlers h = std::move(it->second);
  requests_.erase(it);
  if (kind == 1) {
    if (h.onComplete) h.onComplete();
  } else if (h.onError) {
    h.onError(failureOf(size));
  }
}

}  // namespace plum::web

extern "C" void plum_web_http_event(unsigned id, int kind, const char* data, int size) {
  if (plum::web::gPumping) plum::web::gPumping->event(id, kind, data, size_t(size));
}
