// The curl client against a real HTTP server on 127.0.0.1 that the tests start themselves:
// answers of every kind, the faults a feed can meet (late, never, a closed connection, an error
// page, a body over the limit, a redirect to another scheme), and the promise that no handler
// ever runs inside the call that started the request.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <optional>
#include <string>

#include "platform/net/CurlHttpClient.h"
#include "platform/net/LoopbackServer.h"

namespace plum {
namespace {

using Answer = LoopbackServer::Answer;

Answer text(std::string body, int status = 200) {
  Answer a;
  a.status = status;
  a.body = std::move(body);
  return a;
}
Answer chunks(std::string body) {
  Answer a = text(std::move(body));
  a.chunked = true;
  return a;
}
Answer redirect(int status, std::string to) {
  Answer a = text("", status);
  a.location = std::move(to);
  return a;
}
Answer misbehave(Answer::Kind kind) {
  Answer a;
  a.kind = kind;
  return a;
}

HttpHandlers onEnd(std::function<void()> complete, std::function<void(HttpFailure)> error = {}) {
  HttpHandlers h;
  h.onComplete = std::move(complete);
  h.onError = std::move(error);
  return h;
}

struct Outcome {
  std::string body;
  int pieces = 0;
  bool complete = false;
  std::optional<HttpFailure> failure;
  bool ended() const { return complete || failure.has_value(); }
};

std::string describe(const Outcome& o) {
  if (o.complete) return "complete with " + std::to_string(o.body.size()) + " bytes";
  if (o.failure) return std::string("failed: ") + plum::describe(*o.failure);
  return "still running";
}

class HttpClientTest : public ::testing::Test {
 protected:
  // The server outlives the client: the client's connections close first.
  LoopbackServer server{60000};
  CurlHttpClient http;

  HttpHandlers recordInto(Outcome& o) {
    HttpHandlers h = onEnd([&o] { o.complete = true; }, [&o](HttpFailure f) { o.failure = f; });
    h.onData = [&o](std::string_view piece) {
      o.body.append(piece);
      ++o.pieces;
    };
    return h;
  }

  // Pumps as the game's loop would, until the request has ended (or far past any time-out).
  Outcome fetch(const std::string& url, double timeoutMs = 4000, size_t limit = HttpClient::kFeedLimit) {
    Outcome o;
    http.get({url, timeoutMs, limit}, recordInto(o));
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!o.ended() && std::chrono::steady_clock::now() < giveUp) {
      http.pump();
      http.waitForActivity(20);
    }
    return o;
  }

  std::string url(const std::string& path) { return server.base() + path; }
};

TEST_F(HttpClientTest, TheServerListensOnLoopbackOnly) {
  ASSERT_TRUE(server.running());
  EXPECT_EQ(server.base().rfind("http://127.0.0.1:", 0), 0u) << server.base();
}

TEST_F(HttpClientTest, AnswersArriveWholeWhateverTheirStatus) {
  struct Case {
    const char* name;
    Answer answer;
    double delayMs;
  };
  const std::string big(40000, 'x');
  const Case cases[] = {
      {"a plain feed", text("parents=off|privacy=on"), 0},
      {"an empty body", text(""), 0},
      {"an error page: the status is not examined", text("<html>Server error</html>", 500), 0},
      {"a late answer, within the time-out", text("late but here"), 300},
      {"a body in chunks, no length announced", chunks(big), 0},
  };
  for (const Case& c : cases) {
    std::string path = "/case" + std::to_string(&c - cases);
    server.answer(path, c.answer);
    server.delay(path, c.delayMs);
    Outcome o = fetch(url(path) + "?rnd=123");
    EXPECT_TRUE(o.complete) << c.name << ": expected complete, got " << describe(o);
    EXPECT_EQ(o.body, c.answer.body) << c.name;
    EXPECT_EQ(server.requests(path), 1u) << c.name << ": the query is not part of the path";
  }
}

TEST_F(HttpClientTest, AnUnservedPathIs404WithAnEmptyBody) {
  Outcome o = fetch(url("/nobody/served/this"));
  EXPECT_TRUE(o.complete) << describe(o);
  EXPECT_EQ(o.body, "");
}

TEST_F(HttpClientTest, FaultsEndInAFailureOfTheirKind) {
  struct Case {
    const char* name;
    Answer answer;
    double delayMs;
    double timeoutMs;
    size_t limit;
    HttpFailure want;
  };
  const Case cases[] = {
      {"never answers", misbehave(Answer::Kind::Hang), 0, 400, HttpClient::kFeedLimit, HttpFailure::TimedOut},
      {"answers after the time-out", text("too late"), 3000, 400, HttpClient::kFeedLimit, HttpFailure::TimedOut},
      {"closes the connection", misbehave(Answer::Kind::Reset), 0, 4000, HttpClient::kFeedLimit, HttpFailure::Network},
      {"a feed over 64 KiB", text(std::string(HttpClient::kFeedLimit + 1, 'p')), 0, 4000, HttpClient::kFeedLimit,
       HttpFailure::TooLarge},
      {"a feed over 64 KiB in chunks", chunks(std::string(HttpClient::kFeedLimit + 1, 'p')), 0, 4000,
       HttpClient::kFeedLimit, HttpFailure::TooLarge},
      {"a picture over 8 MiB", text(std::string(HttpClient::kPictureLimit + 1, 'i')), 0,
       4000, HttpClient::kPictureLimit, HttpFailure::TooLarge},
      {"a redirect to another scheme", redirect(302, "ftp://127.0.0.1/feed.txt"), 0, 4000,
       HttpClient::kFeedLimit, HttpFailure::Refused},
      {"a redirect to a file", redirect(301, "file:///etc/hostname"), 0, 4000, HttpClient::kFeedLimit,
       HttpFailure::Refused},
  };
  for (const Case& c : cases) {
    std::string path = "/fault" + std::to_string(&c - cases);
    server.answer(path, c.answer);
    server.delay(path, c.delayMs);
    Outcome o = fetch(url(path), c.timeoutMs, c.limit);
    ASSERT_TRUE(o.failure.has_value()) << c.name << ": expected " << plum::describe(c.want) << ", got " << describe(o);
    EXPECT_EQ(*o.failure, c.want) << c.name << ": expected " << plum::describe(c.want) << ", got " << describe(o);
    EXPECT_FALSE(o.complete) << c.name;
    EXPECT_LE(o.body.size(), c.limit) << c.name << ": no byte past the limit is handed over";
  }
}

TEST_F(HttpClientTest, BodiesAtTheirLimitArriveWhole) {
  struct Case {
    size_t limit;
    bool chunked;
  };
  for (Case c : {Case{HttpClient::kFeedLimit, false}, Case{HttpClient::kFeedLimit, true}, Case{HttpClient::kPictureLimit, false}}) {
    std::string path = "/limit" + std::to_string(c.limit) + (c.chunked ? "c" : "");
    server.answer(path, c.chunked ? chunks(std::string(c.limit, 'a')) : text(std::string(c.limit, 'a')));
    Outcome o = fetch(url(path), 4000, c.limit);
    EXPECT_TRUE(o.complete) << "a body of exactly " << c.limit << " bytes: " << describe(o);
    EXPECT_EQ(o.body.size(), c.limit);
  }
}

TEST_F(HttpClientTest, RedirectsWithinHttpAreFollowed) {
  server.answer("/moved", redirect(302, url("/here")));
  server.answer("/here", text("found"));
  Outcome o = fetch(url("/moved"));
  EXPECT_TRUE(o.complete) << describe(o);
  EXPECT_EQ(o.body, "found");
  EXPECT_EQ(server.requests("/here"), 1u);
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
  const char* refused[] = {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "", "http://",
                           "market://details?id=x", "javascript:alert(1)"};
  for (const char* u : refused) {
    Outcome o = fetch(u);
    ASSERT_TRUE(o.failure.has_value()) << "\"" << u << "\": expected refused, got " << describe(o);
    EXPECT_EQ(*o.failure, HttpFailure::Refused) << "\"" << u << "\"";
  }
  EXPECT_TRUE(isFetchableUrl("HTTPS://127.0.0.1/x"));
  EXPECT_TRUE(isFetchableUrl("http://127.0.0.1/x"));
}

TEST_F(HttpClientTest, NoHandlerRunsInsideTheCallThatStartedTheRequest) {
  server.answer("/quick", text("hello"));
  Outcome good, refused;
  http.get({url("/quick")}, recordInto(good));
  http.get({"file:///etc/hostname"}, recordInto(refused));
  EXPECT_FALSE(good.ended());
  EXPECT_FALSE(refused.ended()) << "a refused request fails on the next pump, not inside get()";
  EXPECT_EQ(http.inFlight(), 2u);
  http.pump();
  EXPECT_TRUE(refused.failure.has_value());
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!good.ended() && std::chrono::steady_clock::now() < giveUp) {
    http.pump();
    http.waitForActivity(20);
  }
  EXPECT_TRUE(good.complete) << describe(good);
  EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpClientTest, ACancelledRequestRunsNoHandler) {
  server.answer("/slow", text("slow"));
  server.delay("/slow", 200);
  Outcome o;
  auto id = http.get({url("/slow")}, recordInto(o));
  http.pump();
  http.cancel(id);
  http.cancel(id);       // twice is harmless
  http.cancel(424242);   // so is a stranger
  EXPECT_EQ(http.inFlight(), 0u);
  for (int i = 0; i < 20; ++i) {
    http.pump();
    http.waitForActivity(20);
  }
  EXPECT_FALSE(o.ended()) << describe(o);
}

TEST_F(HttpClientTest, HandlersMayStartAndCancelRequests) {
  server.answer("/first", text("1"));
  server.answer("/second", text("2"));
  Outcome second;
  bool firstDone = false;
  HttpClient::RequestId doomed = 0;
  Outcome never;
  doomed = http.get({url("/second")}, recordInto(never));
  http.get({url("/first")}, onEnd([&] {
             firstDone = true;
             http.cancel(doomed);
             http.get({url("/second")}, recordInto(second));
           }));
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((!firstDone || !second.ended()) && std::chrono::steady_clock::now() < giveUp) {
    http.pump();
    http.waitForActivity(20);
  }
  EXPECT_TRUE(firstDone);
  EXPECT_TRUE(second.complete) << describe(second);
  EXPECT_EQ(second.body, "2");
}

TEST(LoopbackServerTest, MakesOpaquePngsOfTheAskedSize) {
  std::string png = makeOpaquePng(300, 200);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&](size_t at) {
    return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
           (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 300u);
  EXPECT_EQ(be32(20), 200u);
  EXPECT_EQ(uint8_t(png[25]), 2u) << "colour type RGB: no alpha, opaque";
  for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{5000, 10}})
    EXPECT_TRUE(makeOpaquePng(w, h).empty()) << w << " x " << h;
}

TEST(LoopbackServerTest, StopsByItselfWhenItsLifetimeIsOver) {
  LoopbackServer shortLived(50);
  EXPECT_TRUE(shortLived.running());
  for (int i = 0; i < 200 && shortLived.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(shortLived.running());
}

TEST(LoopbackServerTest, AHangingAnswerIsLetGoWhenTheServerStops) {
  CurlHttpClient http;
  Outcome o;
  {
    LoopbackServer server(60000);
    server.answer("/hang", misbehave(Answer::Kind::Hang));
    http.get({server.base() + "/hang", 10000}, onEnd([&o] { o.complete = true; }, [&o](HttpFailure f) { o.failure = f; }));
    for (int i = 0; i < 10; ++i) {
      http.pump();
      http.waitForActivity(20);
    }
    EXPECT_EQ(server.requests("/hang"), 1u);
  }  // the destructor returns although the request still hangs
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!o.ended() && std::chrono::steady_clock::now() < giveUp) {
    http.pump();
    http.waitForActivity(20);
  }
  EXPECT_TRUE(o.ended());
}

}  // namespace
}  // namespace plum
