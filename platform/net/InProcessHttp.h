#pragma once
// HTTP without sockets: a server that lives in the program and a client that reaches it, for a
// build with no threads and no sockets (WebAssembly under node). The server takes the same answers
// as the loopback server (a body, a status, a redirect, a delay, a hang, a closed connection) and
// the client gives them back as the curl client gives the loopback server's: the same time-outs,
// size limits, schemes, redirects and failures.
//
//   InProcessServer server;
//   server.answer("/feed.txt", ServedAnswer::of("parents=off|privacy=on"));
//   InProcessHttpClient http(&server);
//   http.get({server.base() + "/feed.txt?rnd=5"}, handlers);
//   while (http.inFlight()) { http.pump(); http.waitForActivity(20); }
//
// Time on the wire is the client's own clock, which only waitForActivity moves on: a request that
// hangs for its 4 s time-out costs no real time, and whatever waits for the network sees the same
// order of events however loaded the machine is. Only URLs on the server's base reach it; any
// other host fails as if nothing listened there.

#include <map>
#include <memory>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/net/ServedAnswer.h"

namespace plum {

class InProcessServer {
 public:
  using Answer = ServedAnswer;
  /// The port its base names; no socket is opened on it.
  static constexpr int kPort = 49152;

  /// Always: there is no port to fail to get.
  bool running() const { return true; }
  int port() const { return kPort; }
  /// "http://127.0.0.1:PORT", with no slash at the end.
  std::string base() const;

  /// What GET `path` answers from now on (replacing an earlier answer). A path that was never
  /// given an answer gets 404 with an empty body.
  void answer(const std::string& path, Answer answer);
  /// Holds the answer to `path` back by `ms` milliseconds (0 for none), whatever the answer is.
  void delay(const std::string& path, double ms);
  /// Requests seen for `path` since the server was made.
  size_t requests(const std::string& path) const;

  /// A request for `path` arrives: it is counted, and gets what the path answers now.
  struct Arrival {
    Answer answer;
    double delayMs = 0;
  };
  Arrival arrive(const std::string& path);

 private:
  std::map<std::string, Answer> answers_;
  std::map<std::string, double> delays_;
  std::map<std::string, size_t> counts_;
};

class InProcessHttpClient final : public HttpClient {
 public:
  /// With no server (or until serveFrom), every http and https request fails as unreachable.
  explicit InProcessHttpClient(InProcessServer* server = nullptr);
  ~InProcessHttpClient() override;
  InProcessHttpClient(const InProcessHttpClient&) = delete;
  InProcessHttpClient& operator=(const InProcessHttpClient&) = delete;

  void serveFrom(InProcessServer* server) { server_ = server; }

  RequestId get(HttpRequest request, HttpHandlers handlers) override;
  void cancel(RequestId id) override;
  /// Requests sent since the last pump reach the server; every answer due by now is handed out.
  void pump() override;
  size_t inFlight() const override;

  /// Moves the clock on to the next moment something happens (an answer due, a time-out), at
  /// most `maxMs` milliseconds; not at all when news is already waiting for pump().
  void waitForActivity(int maxMs);
  /// The clock, in milliseconds since the client was made.
  double now() const { return now_; }

 private:
  struct Transfer;
  // Moves one transfer on as far as the clock allows; true when it has ended.
  bool advance(Transfer& t);
  InProcessServer* server_ = nullptr;
  double now_ = 0;
  RequestId nextId_ = 1;
  std::map<RequestId, std::unique_ptr<Transfer>> transfers_;  // by handle: handed out in start order
};

}  // namespace plum
