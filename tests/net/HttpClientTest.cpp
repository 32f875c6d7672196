// The HTTP clients against the servers they are tested with: the curl client against a real HTTP
// server on 127.0.0.1 that the tests start themselves, and the in-process client against the
// in-process server (where there are no sockets, it is the only pair). Both pairs meet the same
// table: answers of every kind, the faults a feed can meet (late, never, a closed connection, an
// error page, a body over the limit, a redirect to another scheme), and the promise that no
// handler ever runs inside the call that started the request.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/InProcessHttp.h"
#ifdef PLUM_NET_LOOPBACK
#include "platform/net/CurlHttpClient.h"
#include "platform/net/LoopbackServer.h"
#endif

namespace plum {
namespace {

using Answer = ServedAnswer;

// The chunked and redirect builders below start from this one, so a change to what it sets reaches
// them too.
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
// Only the kind is set; status and body keep their defaults, since a hang or a reset sends no
// answer to compare.
Answer misbehave(Answer::Kind kind) {
  Answer a;
  a.kind = kind;
  return a;
}

// Leaves onData unset, so a request made with these handlers alone reports how it ended but
// records no body. Without a second argument onError is an empty function, which suits only
// requests that are expected to succeed.
HttpHandlers onEnd(std::function<void()> complete, std::function<void(HttpFailure)> error = {}) {
  HttpHandlers h;
  h.onComplete = std::move(complete);
  h.onError = std::move(error);
  return h;
}

// Filled in by the handlers while the client is pumped. Completion and failure are kept apart
// instead of in one state, so a test can notice a client that reports both for one request.
struct Outcome {
  std::string body;
  int pieces = 0;
  bool complete = false;
  std::optional<HttpFailure> failure;
  bool ended() const { return complete || failure.has_value(); }
};

std::string describe(const Outcome& o) {
  if (o.complete) return "complete with " + std::to_string(o.body.size()) + " bytes";
  // The qualified name picks the text for an HttpFailure declared in plum itself, not this
  // overload for an Outcome.
  if (o.failure) return std::string("failed: ") + plum::describe(*o.failure);
  return "still running";
}

// A server and the client that reaches it.
#ifdef PLUM_NET_LOOPBACK
struct CurlToLoopback {
  // The server outlives the client: the client's connections close first.
  LoopbackServer server{60000};
  CurlHttpClient http;
};
#endif
struct InProcess {
  InProcessServer server;
  // Takes the address of the member above, so the server has to stay declared first: members are
  // built in order and destroyed in reverse.
  InProcessHttpClient http{&server};
};

// gtest builds a new fixture for each test, so every test starts with its own server and client,
// and served paths and request counts do not carry over from one test to the next.
template <class Pair>
class HttpClientTest : public ::testing::Test {
 protected:
  Pair pair;
  // References into pair, so they must be declared after it. They let the tests say server and
  // http whichever pair they run with.
  decltype(Pair::server)& server = pair.server;
  decltype(Pair::http)& http = pair.http;

  // The handlers hold a reference to the outcome, so it must live as long as the request can still
  // call them. The body is appended piece by piece, because an answer may arrive in several parts.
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
    // A real-time cap above the 4000 ms default time-out. If no handler ever runs, the test gets
    // an outcome that is still running and fails with that text instead of hanging.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!o.ended() && std::chrono::steady_clock::now() < giveUp) {
      http.pump();
      // For the curl client this is a real wait; for the in-process client it is what moves its
      // clock, so without it a delayed answer or a time-out would never fall due there.
      http.waitForActivity(20);
    }
    return o;
  }

  std::string url(const std::string& path) { return server.base() + path; }
};

#ifdef PLUM_NET_LOOPBACK
using Pairs = ::testing::Types<CurlToLoopback, InProcess>;
#else
using Pairs = ::testing::Types<InProcess>;
#endif
// Each TYPED_TEST below runs once for every pair in the list. The fixture is a template there, so
// its members have to be reached through this->.
TYPED_TEST_SUITE(HttpClientTest, Pairs);

TYPED_TEST(HttpClientTest, TheServerListensOnLoopbackOnly) {
  ASSERT_TRUE(this->server.running());
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the base begins with this prefix; anything else gives npos.
  EXPECT_EQ(this->server.base().rfind("http://127.0.0.1:", 0), 0u) << this->server.base();
}

TYPED_TEST(HttpClientTest, AnswersArriveWholeWhateverTheirStatus) {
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
    // The index comes from the element's address, which works only because c is a reference into
    // the array. Each case gets a path of its own, /case0, /case1 and so on, so the count of one
    // request holds per case.
    std::string path = "/case" + std::to_string(&c - cases);
    this->server.answer(path, c.answer);
    this->server.delay(path, c.delayMs);
    // The answer was registered without the query, so this also shows that the server looks up and
    // counts by the bare path.
    Outcome o = this->fetch(this->url(path) + "?rnd=123");
    EXPECT_TRUE(o.complete) << c.name << ": expected complete, got " << describe(o);
    EXPECT_EQ(o.body, c.answer.body) << c.name;
    EXPECT_EQ(this->server.requests(path), 1u) << c.name << ": the query is not part of the path";
  }
}

TYPED_TEST(HttpClientTest, AnUnservedPathIs404WithAnEmptyBody) {
  Outcome o = this->fetch(this->url("/nobody/served/this"));
  // A missing page is not a failure to the client: it completes like any other answer, and the
  // caller sees just an empty body.
  EXPECT_TRUE(o.complete) << describe(o);
  EXPECT_EQ(o.body, "");
}

TYPED_TEST(HttpClientTest, FaultsEndInAFailureOfTheirKind) {
  struct Case {
    const char* name;
    Answer answer;
    double delayMs;
    double timeoutMs;
    size_t limit;
    HttpFailure want;
  };
  // The time-out cases leave a wide gap, 400 ms against an answer at 3000 ms, so a slow machine
  // does not change the result. The size cases are one byte over their limit. In the chunked one
  // no length is announced, so the client can find out only by counting what arrives.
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
    this->server.answer(path, c.answer);
    this->server.delay(path, c.delayMs);
    Outcome o = this->fetch(this->url(path), c.timeoutMs, c.limit);
    // Has to be an ASSERT: the next line reads the optional, which is undefined when it is empty.
    ASSERT_TRUE(o.failure.has_value()) << c.name << ": expected " << plum::describe(c.want) << ", got " << describe(o);
    EXPECT_EQ(*o.failure, c.want) << c.name << ": expected " << plum::describe(c.want) << ", got " << describe(o);
    EXPECT_FALSE(o.complete) << c.name;
    // Part of the body may already have been delivered before the failure, so the check is an
    // upper bound and not an empty body.
    EXPECT_LE(o.body.size(), c.limit) << c.name << ": no byte past the limit is handed over";
  }
}

TYPED_TEST(HttpClientTest, BodiesAtTheirLimitArriveWhole) {
  struct Case {
    size_t limit;
    bool chunked;
  };
  // The other side of the over-limit cases: a limit is inclusive, so exactly limit bytes complete
  // and limit + 1 fail.
  for (Case c : {Case{HttpClient::kFeedLimit, false}, Case{HttpClient::kFeedLimit, true}, Case{HttpClient::kPictureLimit, false}}) {
    // The suffix keeps the chunked feed on a different path from the plain one, which has the same
    // limit.
    std::string path = "/limit" + std::to_string(c.limit) + (c.chunked ? "c" : "");
    this->server.answer(path, c.chunked ? chunks(std::string(c.limit, 'a')) : text(std::string(c.limit, 'a')));
    Outcome o = this->fetch(this->url(path), 4000, c.limit);
    EXPECT_TRUE(o.complete) << "a body of exactly " << c.limit << " bytes: " << describe(o);
    EXPECT_EQ(o.body.size(), c.limit);
  }
}

TYPED_TEST(HttpClientTest, RedirectsWithinHttpAreFollowed) {
  this->server.answer("/moved", redirect(302, this->url("/here")));
  this->server.answer("/here", text("found"));
  Outcome o = this->fetch(this->url("/moved"));
  EXPECT_TRUE(o.complete) << describe(o);
  EXPECT_EQ(o.body, "found");
  EXPECT_EQ(this->server.requests("/here"), 1u);
}

TYPED_TEST(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
  // Besides foreign schemes the list holds an empty string and an http address without a host;
  // both are refused in the same way and not reported as network failures.
  const char* refused[] = {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "", "http://",
                           "market://details?id=x", "javascript:alert(1)"};
  for (const char* u : refused) {
    Outcome o = this->fetch(u);
    ASSERT_TRUE(o.failure.has_value()) << "\"" << u << "\": expected refused, got " << describe(o);
    EXPECT_EQ(*o.failure, HttpFailure::Refused) << "\"" << u << "\"";
  }
  // Asked directly, without a request: the scheme is matched whatever its case.
  EXPECT_TRUE(isFetchableUrl("HTTPS://127.0.0.1/x"));
  EXPECT_TRUE(isFetchableUrl("http://127.0.0.1/x"));
}

TYPED_TEST(HttpClientTest, NoHandlerRunsInsideTheCallThatStartedTheRequest) {
  this->server.answer("/quick", text("hello"));
  Outcome good, refused;
  this->http.get({this->url("/quick")}, this->recordInto(good));
  this->http.get({"file:///etc/hostname"}, this->recordInto(refused));
  EXPECT_FALSE(good.ended());
  EXPECT_FALSE(refused.ended()) << "a refused request fails on the next pump, not inside get()";
  // The refused request counts as in flight too, until a pump has reported its failure.
  EXPECT_EQ(this->http.inFlight(), 2u);
  this->http.pump();
  // One pump is enough for a refusal, which needs no network. The good request gets a loop, since
  // a real server may take several rounds to answer.
  EXPECT_TRUE(refused.failure.has_value());
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!good.ended() && std::chrono::steady_clock::now() < giveUp) {
    this->http.pump();
    this->http.waitForActivity(20);
  }
  EXPECT_TRUE(good.complete) << describe(good);
  EXPECT_EQ(this->http.inFlight(), 0u);
}

TYPED_TEST(HttpClientTest, ACancelledRequestRunsNoHandler) {
  this->server.answer("/slow", text("slow"));
  this->server.delay("/slow", 200);
  Outcome o;
  auto id = this->http.get({this->url("/slow")}, this->recordInto(o));
  // Gives the client a chance to send the request first, so that the cancel meets one already
  // under way; the 200 ms delay keeps the answer from arriving before it.
  this->http.pump();
  this->http.cancel(id);
  this->http.cancel(id);       // twice is harmless
  this->http.cancel(424242);   // so is a stranger
  EXPECT_EQ(this->http.inFlight(), 0u);
  // Twenty rounds of up to 20 ms make up to 400 ms, past the 200 ms delay, so an answer that was
  // still going to be delivered would show up here.
  for (int i = 0; i < 20; ++i) {
    this->http.pump();
    this->http.waitForActivity(20);
  }
  EXPECT_FALSE(o.ended()) << describe(o);
}

TYPED_TEST(HttpClientTest, HandlersMayStartAndCancelRequests) {
  this->server.answer("/first", text("1"));
  this->server.answer("/second", text("2"));
  Outcome second;
  bool firstDone = false;
  HttpClient::RequestId doomed = 0;
  Outcome never;
  // Started before /first, so its id is known by the time the handler below cancels it. It may
  // already have been answered by then, and cancelling a finished id must do no harm; that is why
  // nothing is expected of never.
  doomed = this->http.get({this->url("/second")}, this->recordInto(never));
  this->http.get({this->url("/first")}, onEnd([&] {
             firstDone = true;
             this->http.cancel(doomed);
             // This get() runs from within pump(), while the client is delivering an ending, so
             // the client must allow its requests to change during that. The new request is
             // finished by later rounds of the loop.
             this->http.get({this->url("/second")}, this->recordInto(second));
           }));
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((!firstDone || !second.ended()) && std::chrono::steady_clock::now() < giveUp) {
    this->http.pump();
    this->http.waitForActivity(20);
  }
  EXPECT_TRUE(firstDone);
  EXPECT_TRUE(second.complete) << describe(second);
  EXPECT_EQ(second.body, "2");
}

TYPED_TEST(HttpClientTest, ARedirectLoopEndsRefused) {
  this->server.answer("/loop", redirect(302, this->url("/loop")));
  Outcome o = this->fetch(this->url("/loop"));
  ASSERT_TRUE(o.failure.has_value()) << describe(o);
  EXPECT_EQ(*o.failure, HttpFailure::Refused);
  // The sixth answer is again a redirect, and that one is not followed but ends the request.
  EXPECT_EQ(this->server.requests("/loop"), 6u) << "the first request and five redirects";
}

// The in-process pair's own promises: its clock, and that nothing but its base reaches it.
using InProcessTest = HttpClientTest<InProcess>;

// Both requests go out at 0 on the client's clock. A wait of 1000 stops at 250, where /late is
// due, so that no event is jumped over.
TEST_F(InProcessTest, TimeOnTheWireIsTheClientsOwnClock) {
  server.answer("/hang", misbehave(Answer::Kind::Hang));
  server.answer("/late", text("late"));
  server.delay("/late", 250);
  Outcome hung, late;
  http.get({url("/hang"), 600000}, recordInto(hung));
  http.get({url("/late"), 4000}, recordInto(late));
  http.pump();
  EXPECT_EQ(http.now(), 0.0) << "only waitForActivity moves the clock";
  http.waitForActivity(1000);
  EXPECT_EQ(http.now(), 250.0) << "the clock stops at the next answer due";
  http.pump();
  EXPECT_TRUE(late.complete) << describe(late);
  // The clock goes from 250 in steps of 100000 to 500250, and the sixth step is cut short at
  // 600000, where the time-out falls due. The bound of 700000 ends the loop should the time-out
  // never come.
  while (!hung.ended() && http.now() < 700000) {
    http.waitForActivity(100000);
    http.pump();
  }
  ASSERT_TRUE(hung.failure.has_value()) << describe(hung);
  EXPECT_EQ(*hung.failure, HttpFailure::TimedOut);
  EXPECT_EQ(http.now(), 600000.0) << "a ten-minute time-out ends at ten minutes on the clock, to the millisecond";
}

TEST_F(InProcessTest, OnlyTheServersBaseIsReached) {
  server.answer("/x", text("here"));
  server.answer("/away", redirect(302, "http://127.0.0.1:9/x"));
  server.answer("/home", redirect(302, "/x"));
  struct Case {
    std::string url;
    bool complete;
  };
  const Case cases[] = {
      {url("/x"), true},
      {"HTTP://127.0.0.1:" + std::to_string(InProcessServer::kPort) + "/x", true},
      {url("/home"), true},  // a location that is only a path stays on the server
      {"http://127.0.0.1:9/x", false},
      {"https://127.0.0.1:" + std::to_string(InProcessServer::kPort) + "/x", false},
      {"http://settings.nowhere.invalid/x", false},
      {url("/away"), false},
  };
  for (const Case& c : cases) {
    Outcome o = fetch(c.url);
    if (c.complete) {
      EXPECT_TRUE(o.complete) << c.url << ": " << describe(o);
      EXPECT_EQ(o.body, "here") << c.url;
    } else {
      ASSERT_TRUE(o.failure.has_value()) << c.url << ": " << describe(o);
      // Network and not Refused: these addresses have a fetchable scheme, but they lead to a host,
      // port or scheme other than the server's base. The redirect of /away ends the same way.
      EXPECT_EQ(*o.failure, HttpFailure::Network) << c.url;
    }
  }
  // Three of the cases arrive at /x: the plain address, the one with the upper-case scheme, and
  // /home through its redirect.
  EXPECT_EQ(server.requests("/x"), 3u) << "the other hosts never reached the server";
  // Without a server the client behaves like a device with no network, and the failure still comes
  // from pump(), not from get().
  InProcessHttpClient unconnected;
  Outcome o;
  unconnected.get({url("/x")}, recordInto(o));
  unconnected.pump();
  ASSERT_TRUE(o.failure.has_value()) << describe(o);
  EXPECT_EQ(*o.failure, HttpFailure::Network);
}

TEST_F(InProcessTest, ARequestCancelledBeforeItWasSentNeverArrives) {
  Outcome o;
  auto id = http.get({url("/feed")}, recordInto(o));
  http.cancel(id);
  // Requests are sent by pump(), not by get(), so one cancelled in between leaves no trace on the
  // server.
  http.pump();
  EXPECT_EQ(server.requests("/feed"), 0u);
  // The counter-check: the same path is counted once a request really goes out, so the zero above
  // means something.
  http.get({url("/feed")}, recordInto(o));
  http.pump();
  EXPECT_EQ(server.requests("/feed"), 1u);
}

#ifdef PLUM_NET_LOOPBACK
TEST(LoopbackServerTest, MakesOpaquePngsOfTheAskedSize) {
  std::string png = makeOpaquePng(300, 200);
  ASSERT_GT(png.size(), 24u);
  // The first byte of the PNG signature is not a letter; the name follows it.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Reads a big-endian number, as PNG stores them. The cast to uint8_t matters because char may be
  // signed: the height 200 is the byte 0xC8, which would otherwise turn negative and spoil the
  // upper bits.
  auto be32 = [&](size_t at) {
    return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
           (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
  };
  // The signature takes 8 bytes and the IHDR chunk's length and type 8 more, so the width is at
  // 16, the height at 20, the bit depth at 24 and the colour type at 25.
  EXPECT_EQ(be32(16), 300u);
  EXPECT_EQ(be32(20), 200u);
  EXPECT_EQ(uint8_t(png[25]), 2u) << "colour type RGB: no alpha, opaque";
  // A zero, negative or too large side gives an empty string, not a picture.
  for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{5000, 10}})
    EXPECT_TRUE(makeOpaquePng(w, h).empty()) << w << " x " << h;
}

TEST(LoopbackServerTest, StopsByItselfWhenItsLifetimeIsOver) {
  LoopbackServer shortLived(50);
  EXPECT_TRUE(shortLived.running());
  // Polls for at least 2 seconds, far beyond the 50 ms lifetime, and leaves as soon as the server
  // has stopped.
  for (int i = 0; i < 200 && shortLived.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(shortLived.running());
}

TEST(LoopbackServerTest, AHangingAnswerIsLetGoWhenTheServerStops) {
  // Declared outside the block so that it outlives the server, the reverse of the order in
  // CurlToLoopback.
  CurlHttpClient http;
  Outcome o;
  {
    LoopbackServer server(60000);
    server.answer("/hang", misbehave(Answer::Kind::Hang));
    http.get({server.base() + "/hang", 10000}, onEnd([&o] { o.complete = true; }, [&o](HttpFailure f) { o.failure = f; }));
    // Up to 200 ms of pumping lets the request reach the server, so that it is really hanging when
    // the server is destroyed.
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
  // Only that the request ends is checked; whether it completes or fails is left open.
  EXPECT_TRUE(o.ended());
}

// libcurl is opened by the client on its first request; the program holds its requests until its
// first frame is shown.
Outcome pumpUntilEnded(CurlHttpClient& http, Outcome& o) {
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!o.ended() && std::chrono::steady_clock::now() < giveUp) {
    http.pump();
    http.waitForActivity(20);
  }
  return o;
}

TEST(CurlHttpClientTest, WithoutLibcurlEveryRequestFailsAsWithNoNetwork) {
  LoopbackServer server(60000);
  server.answer("/feed", text("parents=off"));
  // No library of this name is expected to exist, so opening it fails.
  CurlHttpClient http("libplum-no-such-curl.so.4");
  Outcome o, refused;
  http.get({server.base() + "/feed", 2000}, onEnd([&o] { o.complete = true; }, [&o](HttpFailure f) { o.failure = f; }));
  http.get({"file:///etc/passwd", 2000},
           onEnd([&refused] { refused.complete = true; }, [&refused](HttpFailure f) { refused.failure = f; }));
  EXPECT_FALSE(o.ended() || refused.ended()) << "no handler runs inside get()";
  pumpUntilEnded(http, o);
  EXPECT_EQ(o.failure, std::optional(HttpFailure::Network)) << describe(o);
  // The address check does not depend on the library, so a forbidden scheme is still told apart
  // from a missing network.
  EXPECT_EQ(refused.failure, std::optional(HttpFailure::Refused)) << describe(refused);
  EXPECT_EQ(server.requests("/feed"), 0u);
}

TEST(CurlHttpClientTest, HeldRequestsStartInOrderWhenLetGoAndACancelledOneNever) {
  LoopbackServer server(60000);
  server.answer("/a", text("first"));
  server.answer("/b", text("second"));
  server.answer("/c", text("third"));
  CurlHttpClient http;
  http.holdRequests(true);
  std::vector<std::string> order;
  auto record = [&order](const char* name) {
    // Captures order by reference and the name by value, since the handlers run long after
    // record() has returned. A failure is entered under another text, so it cannot pass for a
    // success.
    return onEnd([&order, name] { order.push_back(name); }, [&order, name](HttpFailure) { order.push_back(std::string(name) + " failed"); });
  };
  http.get({server.base() + "/a", 4000}, record("a"));
  HttpClient::RequestId b = http.get({server.base() + "/b", 4000}, record("b"));
  http.get({server.base() + "/c", 4000}, record("c"));
  for (int i = 0; i < 10; ++i) {
    http.pump();
    http.waitForActivity(10);
  }
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(server.requests("/a") + server.requests("/b") + server.requests("/c"), 0u) << "held: nothing asked";
  EXPECT_EQ(http.inFlight(), 3u);
  // Cancelled while still held, so it must drop out of the waiting requests and not be sent on
  // release.
  http.cancel(b);
  http.holdRequests(false);
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (order.size() < 2 && std::chrono::steady_clock::now() < giveUp) {
    http.pump();
    http.waitForActivity(20);
  }
  // The two answers may come back in either order, so the names are sorted: the comparison tells
  // which requests completed, not which was first.
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(server.requests("/b"), 0u);
  EXPECT_EQ(http.inFlight(), 0u);
  // Once let go, a request starts at once again.
  Outcome o;
  http.get({server.base() + "/a", 4000}, onEnd([&o] { o.complete = true; }, [&o](HttpFailure f) { o.failure = f; }));
  // Zero bytes although the server sends a body, because onEnd() sets no onData and nothing is
  // added to the outcome.
  EXPECT_EQ(describe(pumpUntilEnded(http, o)), "complete with 0 bytes");
}
#endif

}  // namespace
}  // namespace plum
