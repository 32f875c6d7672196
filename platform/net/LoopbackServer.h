#pragma once
// A small HTTP server on 127.0.0.1 for the network tests and the scenario runner: it answers GET
// requests by path (the query is ignored) with whatever it was told, counts what it was asked,
// and can misbehave on purpose (answer late, never, or close the connection).
//
//   LoopbackServer server;
//   server.answer("/feed.txt", {.body = "parents=off|privacy=on"});
//   fetch(server.base() + "/feed.txt?rnd=5");   // base() is "http://127.0.0.1:PORT"
//   server.requests("/feed.txt");                // 1
//
// It listens on the loopback address only, at a free port. Every loop in it is bounded: each
// connection serves a bounded number of requests, a request that hangs is let go when the
// server stops, and the server stops by itself when its lifetime is over, so a test that forgets
// it never leaves it running.

#include <memory>
#include <optional>
#include <string>

#include "platform/image/TestPictures.h"  // the pictures a scenario serves
#include "platform/net/ServedAnswer.h"

namespace plum {

class LoopbackServer {
 public:
  using Answer = ServedAnswer;

  /// Starts listening; `lifetimeMs` after this it stops by itself.
  explicit LoopbackServer(double lifetimeMs = 120000);
  /// Stops: hanging and delayed answers are let go at once.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  /// False when no port could be had on 127.0.0.1, or once the server has stopped.
  bool running() const;
  int port() const;
  /// "http://127.0.0.1:PORT", with no slash at the end.
  std::string base() const;

  /// What GET `path` answers from now on (replacing an earlier answer). A path that was never
  /// given an answer gets 404 with an empty body.
  void answer(const std::string& path, Answer answer);
  /// Holds the answer to `path` back by `ms` milliseconds (0 for none), whatever the answer is.
  void delay(const std::string& path, double ms);
  /// Requests seen for `path` since the server started.
  size_t requests(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plum
