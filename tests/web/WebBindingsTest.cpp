// The browser bindings' own rules, under node (no page: no canvas, no sound device, no fetch; the
// loop's frames are called by the test with a window of a fixed size standing in for the page).

#include <emscripten.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/web/FetchHttpClient.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebLoop.h"
#include "platform/web/WebRenderer.h"
#include "platform/web/WebServices.h"
#include "FirstTap.h"

namespace plum::web {
namespace {

TEST(WebLinks, OnlyWebLinksAndTheInstalledNoticeReachTheBrowser) {
  struct Case {
    const char* url;
    const char* opened;
  } cases[] = {
      {"https://example.invalid/page", "https://example.invalid/page"},
      {"HTTP://example.invalid/", ""},  // as on the desktop: the schemes in lower case only
      {"market://search?q=pub:Plum", ""},  // no store on a page
      {"file:///usr/share/plum-twist/privacy.html", "privacy.html"},
      {"file:///usr/share/plum-twist/privacy.html?x=1", ""},
      {"file:///usr/bin/plum-twist", ""},
      {"file:///tmp/other.html", ""},
      {"javascript:alert(1)", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WebLinks::pageLink(c.url), c.opened) << c.url;
}

struct Seen {
  std::string body;
  int completed = 0;
  std::vector<HttpFailure> failures;
  HttpHandlers handlers() {
    return {.onData = [this](std::string_view piece) { body += piece; },
            .onComplete = [this] { ++completed; },
            .onError = [this](HttpFailure f) { failures.push_back(f); }};
  }
};

TEST(FetchHttpClient, ARefusedSchemeFailsOnTheNextPumpNeverInsideGet) {
  FetchHttpClient http;
  Seen seen;
  auto id = http.get({"ftp://example.invalid/feed.txt", 4000, HttpClient::kFeedLimit}, seen.handlers());
  EXPECT_NE(id, 0u);
  EXPECT_TRUE(seen.failures.empty());
  EXPECT_EQ(http.inFlight(), 1u);
  http.pump();
  ASSERT_EQ(seen.failures.size(), 1u);
  EXPECT_EQ(seen.failures[0], HttpFailure::Refused);
  EXPECT_EQ(http.inFlight(), 0u);
  http.pump();
  EXPECT_EQ(seen.failures.size(), 1u);  // nothing more comes for it
}

TEST(FetchHttpClient, ACancelledRequestHearsNothingMore) {
  FetchHttpClient http;
  Seen seen;
  auto id = http.get({"file:///etc/passwd", 4000, 100}, seen.handlers());
  http.cancel(id);
  http.event(id, 0, "late", 4);
  http.pump();
  EXPECT_TRUE(seen.failures.empty());
  EXPECT_TRUE(seen.body.empty());
  EXPECT_EQ(http.inFlight(), 0u);
}

TEST(FetchHttpClient, ThePagesEventsReachTheHandlersInOrderAndEndTheRequest) {
  struct Case {
    int kind;
    size_t code;
    int completed;
    std::vector<HttpFailure> failures;
  } cases[] = {
      {1, 0, 1, {}},
      {2, 2, 0, {HttpFailure::Network}},
      {2, 3, 0, {HttpFailure::TimedOut}},
      {2, 4, 0, {HttpFailure::TooLarge}},
      {2, 1, 0, {HttpFailure::Refused}},
  };
  for (const auto& c : cases) {
    FetchHttpClient http;
    Seen seen;
    // An id the client knows; its refusal is only handed out by a pump, which does not come.
    auto id = http.get({"gopher://x", 4000, 100}, seen.handlers());
    http.event(id, 0, "ab", 2);
    http.event(id, 0, "cd", 2);
    http.event(id, c.kind, nullptr, c.code);
    http.event(id, 0, "after", 5);  // the request has ended: ignored
    EXPECT_EQ(seen.body, "abcd") << c.kind << " " << c.code;
    EXPECT_EQ(seen.completed, c.completed) << c.code;
    EXPECT_EQ(seen.failures, c.failures) << c.code;
    EXPECT_EQ(http.inFlight(), 0u);
  }
}

Pcm tone(int frames) {
  Pcm p;
  p.samples.assign(size_t(frames) * 2, 1000);
  return p;
}

TEST(WebAudio, NothingStartsBeforeTheFirstTapOrWithoutASound) {
  WebAudio audio;
  audio.load("btn", tone(100));
  // No tap yet: browsers allow no sound, so a start fails like one on a silent device.
  EXPECT_EQ(audio.play("btn", 1), 0);
  EXPECT_EQ(audio.play("nothing", 1), 0);
  EXPECT_FALSE(audio.isPlaying(1));
  audio.load("btn", Pcm{});  // unplayable: the name has no sound any more
  EXPECT_EQ(audio.play("btn", 1), 0);
}

using test::firstTap;

// The voice `id` as the page holds it: 0 none, 1 waiting for sound, 2 started.
int voiceState(int id) {
  return EM_ASM_INT({ var v = PW.voices[$0]; return !v ? 0 : v.waiting ? 1 : 2; }, id);
}
void noAudioContext() {
  emscripten_run_script("PW.audio = null; PW.master = null; PW.voices = {}; PW.sounds = {}; PW.pending = {};");
}

// The music the start-up asks for before the first tap waits for it (a short effect is not
// played), and sounds kept to be made later are made a call at a time, in order, or when a start
// needs one once sound can start.
TEST(WebAudio, TheMusicAskedForBeforeTheFirstTapStartsWithIt) {
  noAudioContext();
  WebAudio audio;
  std::vector<std::string> made;
  for (const char* name : {"bg", "btn", "btns"})
    audio.loadMade(name, [&made, name] { made.push_back(name); return tone(100); });
  EXPECT_TRUE(made.empty()) << "nothing is made before the page's first frame";
  int music = audio.play("bg", 1000);
  EXPECT_GT(music, 0);
  EXPECT_TRUE(audio.isPlaying(music));
  EXPECT_EQ(voiceState(music), 1) << "waiting for the first tap";
  EXPECT_EQ(audio.play("btn", 1), 0) << "an effect before the first tap is not played";
  EXPECT_TRUE(made.empty()) << "the music waits unmade";

  EXPECT_TRUE(audio.makeNext());
  EXPECT_EQ(made, (std::vector<std::string>{"bg"}));
  firstTap();
  EXPECT_EQ(voiceState(music), 2) << "started by the tap";
  int click = audio.play("btns", 1);
  EXPECT_GT(click, 0);
  EXPECT_EQ(made, (std::vector<std::string>{"bg", "btns"})) << "made when it was wanted";
  EXPECT_TRUE(audio.makeNext());
  EXPECT_FALSE(audio.makeNext());
  EXPECT_EQ(made, (std::vector<std::string>{"bg", "btns", "btn"}));

  // A music stopped while it waited never starts.
  noAudioContext();
  WebAudio later;
  later.load("bg", tone(100));
  int stopped = later.play("bg", 1000);
  later.stop(stopped);
  firstTap();
  EXPECT_EQ(voiceState(stopped), 0);
  EXPECT_FALSE(later.isPlaying(stopped));
  noAudioContext();
}

// With a worker on the page the sounds are all asked of it at once and taken in as it sends
// them; a sound wanted before it came is made here, and the worker's late copy is not taken.
// The worker is ended once it has sent every sound asked of it, not before.
TEST(WebAudio, AWorkerMakesTheSoundsOffThePagesThread) {
  noAudioContext();
  emscripten_run_script(R"JS(
    globalThis.fakeWorker = {asked: []};
    globalThis.Worker = function() { fakeWorker.self = this; };
    Worker.prototype.postMessage = function(name) { fakeWorker.asked.push(name); };
    Worker.prototype.terminate = function() { fakeWorker.ended = true; };
    fakeWorker.send = function(name, value) {
      var data = new Int16Array(200); data.fill(value);
      fakeWorker.self.onmessage({data: {name: name, rate: 44100, channels: 2, data: data}});
    };
    PW.maker = null; PW.made = {}; PW.asked = {};
  )JS");
  WebAudio audio;
  std::vector<std::string> madeHere;
  for (const char* name : {"bg", "btn", "btns"})
    audio.loadMade(name, [&madeHere, name] { madeHere.push_back(name); return tone(100); });
  int music = audio.play("bg", 1000);
  EXPECT_TRUE(audio.makeNext());
  EXPECT_EQ(EM_ASM_INT({ return fakeWorker.asked.join(',') === 'bg,btn,btns'; }), 1) << "all asked at once";
  emscripten_run_script("fakeWorker.send('bg', 7);");
  firstTap();
  EXPECT_EQ(voiceState(music), 2) << "the music the worker made starts with the tap";
  EXPECT_TRUE(audio.makeNext());
  EXPECT_EQ(audio.unmade(), 2u);
  EXPECT_EQ(EM_ASM_INT({ return !fakeWorker.ended; }), 1) << "two sounds still to send";
  EXPECT_GT(audio.play("btns", 1), 0) << "wanted before the worker sent it: made here";
  EXPECT_EQ(madeHere, (std::vector<std::string>{"btns"}));
  emscripten_run_script("fakeWorker.send('btns', 9);");
  EXPECT_EQ(EM_ASM_INT({ return fakeWorker.ended === true; }), 0) << "one sound still to come";
  emscripten_run_script("fakeWorker.send('btn', 5);");
  EXPECT_EQ(EM_ASM_INT({ return fakeWorker.ended === true && PW.maker === null; }), 1) << "every sound sent";
  EXPECT_EQ(EM_ASM_INT({ return PW.sounds['btns'].getChannelData(0).length; }), 100) << "the copy made here stays";
  EXPECT_FALSE(audio.makeNext());
  EXPECT_EQ(madeHere.size(), 1u);
  emscripten_run_script("delete globalThis.Worker; PW.maker = null; PW.made = {}; PW.asked = {};");
  noAudioContext();
}

TEST(WebAudio, TheGlobalVolumeIsClampedAndNanChangesNothing) {
  WebAudio audio;
  audio.setGlobalVolume(0.25);
  EXPECT_DOUBLE_EQ(audio.globalVolume(), 0.25);
  audio.setGlobalVolume(std::nan(""));
  EXPECT_DOUBLE_EQ(audio.globalVolume(), 0.25);
  audio.setGlobalVolume(7);
  EXPECT_DOUBLE_EQ(audio.globalVolume(), 1);
  audio.setGlobalVolume(-1);
  EXPECT_DOUBLE_EQ(audio.globalVolume(), 0);
}

// The page's frames step through the shared frame loop on the animation frames' timestamps: the
// first frame is a step of 0, a long gap (a tab in the background) is clamped, a clock that goes
// back does not rewind, and the work between frames runs before the stage moves on.
TEST(WebLoop, FramesStepThroughTheFrameLoopClampedAfterTheWorkBetweenFrames) {
  EM_ASM({ if (!globalThis.window) globalThis.window = ({innerWidth : 800, innerHeight : 600, devicePixelRatio : 1}); });
  WebRenderer renderer;
  Stage stage;  // no root: nothing is drawn
  WebLoop loop(renderer, stage);
  std::vector<double> workSaw;
  loop.loop().addBetweenFrames([&] { workSaw.push_back(stage.clock().now()); });
  struct Case {
    double nowMs;
    double stageMs;  // the stage's time after the frame
  } cases[] = {
      {5000, 0},                                         // the first frame
      {5016, 16},
      {5016 + 60000, 16 + WebLoop::kMaxStepMs},          // a tab that slept
      {5016 + 59000, 16 + WebLoop::kMaxStepMs},          // the clock went back
      {5016 + 59033, 16 + WebLoop::kMaxStepMs + 33},
  };
  double before = 0;
  for (const auto& c : cases) {
    loop.frame(c.nowMs);
    EXPECT_DOUBLE_EQ(stage.clock().now(), c.stageMs) << c.nowMs;
    ASSERT_FALSE(workSaw.empty());
    EXPECT_DOUBLE_EQ(workSaw.back(), before) << c.nowMs;  // the work ran before the step
    before = c.stageMs;
  }
  EXPECT_EQ(workSaw.size(), std::size(cases));
  EXPECT_EQ(loop.frames(), int(std::size(cases)));
}

}  // namespace
}  // namespace plum::web
