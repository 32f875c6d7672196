// Plum Twist on a web page: the game on the browser's canvas, Web Audio, fetch and downloads.
// The page (index.html) starts it once its font is ready; the symbol files come packaged with
// the program. The drawings are fetched and rasterised a screen ahead: while a screen is on show,
// those of the screens it can lead to are queued for the renderer's idle slices, and the dialogs
// that may open over any screen are queued at launch.

#include <emscripten.h>

#include <cstdio>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/Stations.h"
#include "platform/ads/ScriptedAdClient.h"
#include "platform/image/PictureDecoder.h"
#include "platform/net/HttpClient.h"
#include "platform/web/Browser.h"
#include "platform/web/FetchHttpClient.h"
#include "platform/core/AheadList.h"
#include "platform/core/ScreenDrawings.h"
#include "platform/core/StageFit.h"
#include "platform/web/WebAlbum.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebLoop.h"
#include "platform/web/WebPictures.h"
#include "platform/web/WebRenderer.h"
#include "platform/web/WebServices.h"
#include "promo/Promo.h"
#include "shell/Game.h"
#include "shell/Screens.h"
#include "shell/SoundBoard.h"

namespace {

using namespace plum;

// The promotion's overlays (kPromoOverlays) and the gate's progress screen, shown on the way
// between screens, are made ready at launch and kept ready with each screen's.
constexpr const char* kProgressScreen = "progressBar";

// The page's settings. The settings host is the page's own (index.html's
// <meta name="plum-settings-host">, an http or https address), not a built-in: a page that names
// none asks no host for feeds (their addresses are then not fetchable, and fail at once).
Settings pageSettings() {
  Settings s;
  char host[512];
  int n = pw_page_setting("plum-settings-host", host, int(sizeof host));
  std::string value(host, n > 0 ? size_t(n) : 0);
  s.settingsHost = isFetchableUrl(value) ? value : "";
  while (!s.settingsHost.empty() && s.settingsHost.back() == '/') s.settingsHost.pop_back();
  return s;
}

struct WebGame final : ArtPreparer {
  explicit WebGame(uint32_t seed)
      : game(gameStations(), Devices{audio, links, saver, exit, painter, http, ads, pictures, album}, pageSettings(),
             seed) {}

  web::WebRenderer renderer;
  web::WebAudio audio;
  web::WebLinks links;
  web::WebSaver saver;
  web::WebExit exit;
  web::WebPainter painter{renderer};
  web::FetchHttpClient http;
  // Pictures are decoded by the browser, off the page's thread.
  web::PagePictures pagePictures;
  PictureDecoder& pictures = pagePictures.decoder();
  web::WebAlbum album;
  // No ad network on the page: the client answers as one that never has an ad.
  ScriptedAdClient ads;
  Game game;
  std::unique_ptr<web::WebLoop> loop;
  int shownFrame = -1;

  // The work between frames, in this order: the network, the pictures, the ads' events, then
  // the page's own.
  void addBetweenFrames(FrameLoop& loop) {
    loop.addBetweenFrames([this] { http.pump(); });
    loop.addBetweenFrames([this] { pictures.pump(); });
    loop.addBetweenFrames([this] { ads.deliverEvents(); });
    loop.addBetweenFrames([this] { pageWork(); });
  }

  void pageWork() {
    if (exit.take()) {
      // A page cannot close itself: leaving the game goes back to its title.
      audio.stopAll();
      game.root.moveTo(Screen::Title);
    }
    // A saved picture waiting for its drawings is painted once they have come.
    painter.pump();
    // The sounds are made after the first frame, one a frame, the music first.
    if (loop && loop->frames() > 0) audio.makeNext();
    markScreen();
    if (pending) queueAhead(*std::exchange(pending, std::nullopt));
  }

  // The game hands over what the screens that may come next will show first, during each
  // screen's entry (and again when a screen changes what comes next). It is queued between
  // frames, once the screen's first frame has drawn from what was made for it.
  void prepareSoon(std::shared_ptr<const ScreenDrawings> drawings, Transform rootToStage, bool newScreen) override {
    bool anyNewScreen = newScreen || (pending && pending->newScreen);
    pending = Ahead{std::move(drawings), rootToStage, anyNewScreen};
  }

  struct Ahead {
    std::shared_ptr<const ScreenDrawings> drawings;
    Transform rootToStage;
    bool newScreen = false;
  };
  std::optional<Ahead> pending;

  void queueAhead(const Ahead& ahead) {
    // The list replaces the one before it.
    renderer.dropQueuedDrawings();
    AheadList queued;
    if (ahead.newScreen) {
      // What was made for this screen and not drawn by its first frame was guessed wrong. The
      // dialogs, the gate and every frame of the wipe are queued again with each screen.
      renderer.settlePrepared();
      prepareDialogs();
      if (Clip* wipe = game.root.find(kScreenWipe); wipe && wipe->symbol())
        for (int frame = 1; frame <= wipe->symbol()->frames; ++frame)
          queueDrawings(screenDrawings(game.library, wipe->symbol()->name, frame), wipe->stageTransform(), queued);
    }
    if (ahead.drawings) queueDrawings(*ahead.drawings, ahead.rootToStage, queued, true);
  }

  void prepareDialogs() {
    auto prepare = [this](const char* path) {
      if (Clip* dialog = game.root.find(path); dialog && !dialog->visible) renderer.prepareLater(dialog->weak_from_this());
    };
    for (const char* path : kPromoOverlays) prepare(path);
    prepare(kProgressScreen);
  }

  // Each drawing once per stage scale; the page makes text as it draws it. The first of a
  // screen's list, when it is the screen's backdrop, also as the margins draw it.
  void queueDrawings(const ScreenDrawings& drawings, const Transform& toStage, AheadList& queued, bool screen = false) {
    const size_t from = queued.entries().size();
    queued.add(drawings, toStage,
               AheadRule{screen ? AheadRule::Backdrop::First : AheadRule::Backdrop::None, false, true});
    const auto& entries = queued.entries();
    if (from < entries.size() && entries[from].margins) renderer.prepareBackdropLater(*entries[from].item->art, entries[from].item->toRoot);
    for (size_t i = from; i < entries.size(); ++i)
      if (entries[i].stage) renderer.prepareLater(*entries[i].item->art, entries[i].toStage.sx, entries[i].toStage.sy);
  }

  // Marks the first frame of each screen on the page ("frame:<label>"), for the browser tests.
  // True when a screen has just come.
  bool markScreen() {
    Clip& root = game.root.clip();
    if (root.currentFrame() == shownFrame) return false;
    shownFrame = root.currentFrame();
    if (shownFrame < 1 || shownFrame > kScreenCount) return false;
    if (const char* label = labelOf(Screen(shownFrame))) pw_mark((std::string("frame:") + label).c_str());
    return true;
  }
};

WebGame* gGame = nullptr;

}  // namespace

// Starts the game; `seed` 0 draws a random one (a test gives the desktop runner's seed).
extern "C" EMSCRIPTEN_KEEPALIVE int plum_web_start(unsigned seed) {
  if (gGame) return 1;
  pw_mark("start");
  gGame = new WebGame(seed ? seed : std::random_device{}());
  LoadReport report = loadLibrary(gGame->game.library, "/content/library", "/content/art");
  for (const auto& e : report.errors) std::fprintf(stderr, "plum-twist: content: %s\n", e.c_str());
  pw_mark("content");  // the symbol files read: the loader's share of the start
  loadSounds(gGame->audio);
  gGame->game.root.setArtPreparer(gGame);
  if (!gGame->game.root.launch()) {
    std::fprintf(stderr, "plum-twist: the content has no GameRoot\n");
    return 0;
  }
  gGame->loop = std::make_unique<web::WebLoop>(gGame->renderer, gGame->game.stage);
  // The tap that starts sound, made on the sound toggle, leaves the toggle on: the music the
  // toggle shows as playing is heard from that tap on.
  gGame->loop->setPressBeforeSound([](Point p) {
    const Clip* target = gGame->game.stage.targetAt(p);
    return target && target->name() == SoundBoard::kToggleButton;
  });
  gGame->addBetweenFrames(gGame->loop->loop());
  gGame->loop->start();
  pw_mark("launched");
  return 1;
}

// Figures for the browser tests and measurements, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* plum_web_stats() {
  static std::string out;
  if (!gGame) return "{}";
  const auto& s = gGame->renderer.stats();
  out = "{\"frames\":" + std::to_string(gGame->loop ? gGame->loop->frames() : 0) +
        ",\"cachedBytes\":" + std::to_string(gGame->renderer.cachedBytes()) +
        ",\"drawingsRasterised\":" + std::to_string(s.drawingsRasterised) +
        ",\"prepared\":" + std::to_string(s.prepared) + ",\"madeWhileDrawing\":" + std::to_string(s.madeWhileDrawing) +
        ",\"preparesQueued\":" + std::to_string(gGame->renderer.preparesQueued()) + ",\"bands\":" + std::to_string(s.bands) +
        ",\"longestGapMs\":" + std::to_string(gGame->loop ? gGame->loop->longestGapMs() : 0) +
        ",\"preparingMs\":" + std::to_string(gGame->loop ? gGame->loop->preparingMs() : 0) +
        ",\"composited\":" + std::to_string(s.composited) +
        ",\"busyMs\":" + std::to_string(gGame->loop ? gGame->loop->busyMs() : 0) +
        ",\"longestMs\":" + std::to_string(gGame->loop ? gGame->loop->longestMs() : 0) +
        ",\"httpInFlight\":" + std::to_string(gGame->http.inFlight()) +
        ",\"picturesPending\":" + std::to_string(gGame->pictures.pending()) +
        ",\"artLoading\":" + std::to_string(pw_art_loading()) +
        ",\"screen\":" + std::to_string(gGame->game.root.clip().currentFrame()) + "}";
  return out.c_str();
}

// Where an element lies on the stage, for the browser tests: its bounding box as
// "x y width height" in stage units, or "" when there is no such visible element.
extern "C" EMSCRIPTEN_KEEPALIVE const char* plum_web_bounds(const char* path) {
  static std::string out;
  out.clear();
  if (!gGame) return "";
  std::string name(path);
  Clip* c = name == "GameRoot" ? gGame->game.stage.root() : gGame->game.root.find(name);
  if (!c || !c->visibleOnStage()) return "";
  Rect r = c->stageBounds();
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f %.3f", r.x, r.y, r.width, r.height);
  out = buf;
  return out.c_str();
}

int main() { return 0; }
