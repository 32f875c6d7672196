#pragma once
// The HTTP client on libcurl's multi interface: every transfer moves on inside pump(), which never
// waits for the network. Name lookups run on curl's own resolver threads, so a lookup that takes
// long (no network at all, a name that cannot exist) costs a frame nothing; a request whose
// time-out passes during its lookup ends on time, and the lookup is left to finish by itself.
// libcurl itself is opened on the first request (the game's start needs none of what it loads);
// where it cannot be opened, every request fails as with no network.

#include <memory>
#include <string>

#include "HttpClient.h"

namespace plum {

class CurlHttpClient final : public HttpClient {
 public:
  /// `library` is the file libcurl is opened from, by the dynamic loader's search.
  explicit CurlHttpClient(std::string library = "libcurl.so.4");
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  RequestId get(HttpRequest request, HttpHandlers handlers) override;
  void cancel(RequestId id) override;
  void pump() override;
  size_t inFlight() const override;

  /// While held, requests are kept unstarted (and libcurl unopened): the program holds them until
  /// its first frame is shown. Letting go starts those asked for meanwhile, in order.
  void holdRequests(bool hold);

  /// Sleeps until some transfer has news or `maxMs` milliseconds have passed. For the headless
  /// runner's wait for the network and for tests; the window's loop never calls it.
  void waitForActivity(int maxMs);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plum
