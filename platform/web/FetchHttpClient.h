#pragma once
// The HTTP client over the browser's fetch, with the desktop client's rules: only http and https
// URLs (a redirect that leaves them fails as Refused), the request's time-out over the whole
// exchange, its size cap on the body (a larger Content-Length fails at once, a body that grows
// past it fails when it does), and cancelling that silences a request for good. The page keeps
// what arrives; handlers run only inside pump(), never inside get().

#include <map>
#include <vector>

#include "platform/net/HttpClient.h"

namespace plum::web {

class FetchHttpClient final : public HttpClient {
 public:
  RequestId get(HttpRequest request, HttpHandlers handlers) override;
  void cancel(RequestId id) override;
  void pump() override;
  size_t inFlight() const override { return requests_.size(); }

  /// One event from the page: kind 0 a piece of the body, 1 the end, 2 a failure (`size` holds
  /// its kind: 1 refused, 2 network, 3 timed out, 4 too large).
  void event(RequestId id, int kind, const char* data, size_t size);

 private:
  RequestId last_ = 0;
  std::map<RequestId, HttpHandlers> requests_;
  std::vector<RequestId> refused_;  // failed on the next pump, as the desktop does
};

}  // namespace plum::web
