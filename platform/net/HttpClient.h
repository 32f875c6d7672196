#pragma once
// Fetching a document or a picture over HTTP without ever holding up a frame.
//
//   auto id = http.get({url, 4000, HttpClient::kFeedLimit},
//                      {.onData = [](std::string_view piece) { text += piece; },
//                       .onComplete = [] { read(text); },
//                       .onError = [](HttpFailure) { useDefaults(); }});
//   ...
//   http.pump();   // the game's loop, between frames
//
// Everything happens on the game's one thread: get() only queues the request, and the handlers
// run inside later pump() calls, never inside get() itself. The window's loop pumps before every
// frame; the headless runner pumps only when a scenario waits for the network, so a scenario's
// game clock never depends on how fast the network was.
//
// What is fetched, and what never is:
// - only http and https URLs; a redirect may only lead to another http or https URL;
// - a body larger than the request's limit fails the request, like a lost connection;
// - the response status is not looked at: whatever body arrives is handed over, and the caller
//   decides whether it is what it asked for.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace plum {

/// Why a request ended without its whole body. Callers treat every kind alike; the kinds are
/// there for tests and for reading logs.
enum class HttpFailure {
  Refused,    // not an http or https URL, or a redirect to another scheme
  Network,    // no such host, no connection, the connection closed early
  TimedOut,   // the whole exchange took longer than the request's time-out
  TooLarge,   // the body is larger than the request's limit
};

const char* describe(HttpFailure failure);

struct HttpRequest {
  std::string url;
  /// The whole exchange, name lookup and connection included, in milliseconds.
  double timeoutMs = 4000;
  /// The largest body accepted, in bytes.
  size_t maxBytes = 64 * 1024;
};

struct HttpHandlers {
  /// A piece of the body, in order; the view is only valid during the call.
  std::function<void(std::string_view piece)> onData;
  /// The whole body has arrived; nothing more comes for this request.
  std::function<void()> onComplete;
  /// The request failed; nothing more comes for this request.
  std::function<void(HttpFailure)> onError;
};

class HttpClient {
 public:
  using RequestId = unsigned;
  /// Body limits: a settings feed and a downloaded picture.
  static constexpr size_t kFeedLimit = size_t(64) << 10;
  static constexpr size_t kPictureLimit = size_t(8) << 20;

  virtual ~HttpClient() = default;

  /// Starts a GET of `request.url`. Returns a handle that is never 0. No handler runs inside this
  /// call: the pieces and then the completion, or the failure, come from later pump() calls (a
  /// refused URL fails on the next one).
  virtual RequestId get(HttpRequest request, HttpHandlers handlers) = 0;
  /// Forgets a request: none of its handlers runs after this. An unknown handle is ignored.
  virtual void cancel(RequestId id) = 0;
  /// Moves every transfer on as far as it can without waiting, then hands out what has arrived.
  /// Handlers may start or cancel requests; requests started meanwhile are first handed out by
  /// the next pump.
  virtual void pump() = 0;
  /// Requests started and not yet ended (an ended request whose handlers have not run yet counts).
  virtual size_t inFlight() const = 0;
};

/// True for the only URLs the game fetches: http:// and https:// ones (the scheme in any case).
bool isFetchableUrl(std::string_view url);

}  // namespace plum
