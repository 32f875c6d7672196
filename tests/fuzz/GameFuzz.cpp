// The whole game, headless as the scenario runner drives it, with every download answered from
// the fuzz input: the settings feeds, the more-games feed and every picture they name. A player
// then walks the screens that show what arrived: the title with its corner and pop-up images, the
// exit dialog with its icon tiles, the gate in front of the first station with its progress bar
// and interstitial, and the end screen with its end image, pop-up and save.
//
// The input is a list of answers in the order the game asks, split at a line "~~~~". An answer
// starting with "!" is a lost connection, "?" a time-out; any other is the body, over the
// request's limit a failure like the real client's. Requests beyond the list fail.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "app/Stations.h"
#include "scenario/ScenarioContext.h"

namespace plum {
namespace {

constexpr std::string_view kSplit = "\n~~~~\n";
constexpr int kMaxRounds = 32;  // network rounds before the harness stops waiting

class FuzzAnswers final : public HttpClient {
 public:
  explicit FuzzAnswers(std::string_view input) {
    for (size_t from = 0;;) {
      size_t at = input.find(kSplit, from);
      answers_.emplace_back(input.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
      if (at == std::string_view::npos) break;
      from = at + kSplit.size();
    }
  }
  RequestId get(HttpRequest request, HttpHandlers handlers) override {
    RequestId id = ++last_;
    std::string body;
    if (!answers_.empty()) {
      body = std::string(answers_.front());
      answers_.pop_front();
    } else {
      body = "!";
    }
    queued_.push_back({id, std::move(request), std::move(handlers), std::move(body)});
    return id;
  }
  void cancel(RequestId id) override {
    cancelled_.push_back(id);
    for (auto& q : queued_)
      if (q.id == id) q.id = 0;
  }
  void pump() override {
    std::vector<Queued> now;
    now.swap(queued_);
    for (auto& q : now) {
      if (q.id == 0 || cancelled(q.id)) continue;
      bool refused = !isFetchableUrl(q.request.url);
      if (refused || q.body.rfind("!", 0) == 0) {
        if (q.handlers.onError) q.handlers.onError(refused ? HttpFailure::Refused : HttpFailure::Network);
      } else if (q.body.rfind("?", 0) == 0) {
        if (q.handlers.onError) q.handlers.onError(HttpFailure::TimedOut);
      } else if (q.body.size() > q.request.maxBytes) {
        if (q.handlers.onError) q.handlers.onError(HttpFailure::TooLarge);
      } else {
        // The body in two pieces, as a network hands it over.
        std::string_view b(q.body);
        size_t half = b.size() / 2;
        if (q.handlers.onData && half) q.handlers.onData(b.substr(0, half));
        if (!cancelled(q.id) && q.handlers.onData) q.handlers.onData(b.substr(half));
        if (!cancelled(q.id) && q.handlers.onComplete) q.handlers.onComplete();
      }
    }
  }
  size_t inFlight() const override {
    size_t n = 0;
    for (auto& q : queued_) n += q.id != 0;
    return n;
  }

 private:
  struct Queued {
    RequestId id;
    HttpRequest request;
    HttpHandlers handlers;
    std::string body;
  };
  // A handler may cancel any request, its own too; nothing of it runs after that.
  bool cancelled(RequestId id) const { return std::find(cancelled_.begin(), cancelled_.end(), id) != cancelled_.end(); }
  std::deque<std::string_view> answers_;
  std::vector<Queued> queued_;
  std::vector<RequestId> cancelled_;
  RequestId last_ = 0;
};

struct Player {
  Game& game;
  FuzzAnswers& http;
  PictureDecoder& pictures;

  // Hands over every answer and every picture decode they started, as the loop does between
  // frames.
  void settle() {
    for (int i = 0; i < kMaxRounds && (http.inFlight() > 0 || pictures.pending() > 0); ++i) {
      http.pump();
      if (pictures.pending() > 0) pictures.waitForResult(1000);
      pictures.pump();
    }
  }
  void frames(int n) {
    game.stage.clock().advanceFrames(n);
    settle();
  }
  void click(const char* path) {
    Clip* c = game.root.find(path);
    if (!c || !c->visibleOnStage()) return;
    Point p = c->stageBounds().centre();
    game.stage.pointerMove(p);
    game.stage.pointerDown(p);
    game.stage.pointerUp(p);
    settle();
  }
  void back() {
    game.stage.keyBack();
    settle();
  }
  bool showing(const char* path) const {
    Clip* c = game.root.find(path);
    return c && c->visibleOnStage();
  }
  /// The rate prompt answered Later, then Back until no pop-up, exit dialog or question is open.
  void closeOverlays() {
    click("ratePrompt/laterBtn");
    for (int i = 0; i < 4 && (showing("xmlImageHolder") || showing("loadedholder") || showing("alertMC")); ++i) back();
  }
};

}  // namespace
}  // namespace plum

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace plum;
  // The scenario runner's recorded devices, kept across inputs (emptied after each) so the
  // renderer reads its drawings once; the network and the ad client are the harness's own.
  static HeadlessDevices shared;
  FuzzAnswers http(std::string_view(reinterpret_cast<const char*>(data), size));
  ScriptedAdClient ads;
  Devices devices{shared.audio, shared.links, shared.saver, shared.exit, shared.painter, http, ads,
                  shared.pictures, shared.album};
  Game game(gameStations(), devices, Settings{}, 1);
  loadContent(game.library);
  if (!game.root.launch()) return 0;
  Player player{game, http, shared.pictures};
  player.settle();
  player.frames(30);
  // The exit dialog with its icon tiles, then closed again.
  player.back();
  player.frames(2);
  player.back();
  // Into the gate: its steps run on the feed's numbers, with an interstitial ready for it.
  player.click("playBut");
  player.frames(24);
  player.click("goBut");
  ads.scriptInterstitialReady();
  for (int s = 0; s < 12; ++s) player.frames(24);
  ads.scriptDismiss(true);
  player.frames(24);
  // The end screen with its end image, pop-up image 2 and a save; then a replay asks again.
  game.root.moveTo("endpage");
  player.frames(30);
  player.click("saveBut");
  player.closeOverlays();
  player.click("replayBut");
  player.frames(30);
  shared.saver.offers.clear();
  shared.audio.clear();
  shared.links.opened.clear();
  return 0;
}
