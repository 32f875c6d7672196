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

namespace plum {

class LoopbackServer {
 public:
  struct Answer {
    enum class Kind {
      Body,   // status and body
      Hang,   // never answers (until the server stops)
      Reset,  // sends the head of an answer and closes the connection before the body
    };
    Kind kind = Kind::Body;
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::string location;  // sent as Location when not empty (redirects)
    bool chunked = false;  // sent in chunks, without announcing its length

    /// A plain answer: `status` with `body`.
    static Answer of(std::string body, int status = 200) {
      Answer a;
      a.status = status;
      a.body = std::move(body);
      return a;
    }
  };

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

/// How a served test picture looks: a soft pattern, or with a colour (0xRRGGBB) its four quarters
/// (a sprite sheet's tiles) in that colour, its channels turned once and twice, and its inverse;
/// whether its four corners (squares a tenth of the shorter side) are fully transparent; and how
/// its rows are stored.
struct PngLook {
  std::optional<uint32_t> colour;
  bool transparentCorners = false;
  bool interlaced = false;  // stored in the seven passes of an interlaced PNG
};

/// The bytes of a PNG of width x height pixels (1 to 4096 each); empty for a size out of range.
std::string makePng(int width, int height, const PngLook& look);

/// An opaque PNG in the soft pattern, so that a picture shows as something.
std::string makeOpaquePng(int width, int height);

/// A real baseline JPEG of 64 x 64 pixels (about 1 KB) whose frame header claims
/// claimedWidth x claimedHeight: its data ends long before such a picture would.
std::string makeJpegClaiming(int claimedWidth, int claimedHeight);

/// A valid progressive JPEG of width x height pixels in `scans` scans (from 191 to 2081: each
/// coefficient of each component refined bit by bit); fewer than 191 gives the encoder's
/// standard script of 10 scans. Its colour is at half resolution (4:2:0), or with `fullColour`
/// at full resolution (4:4:4), which costs a decoder twice the memory.
std::string makeProgressiveJpeg(int width, int height, int scans, bool fullColour = false);

}  // namespace plum
