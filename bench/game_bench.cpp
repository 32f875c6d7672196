// The game's own screens: composing frames of the title and styling screens (whole, or only the
// damage), rasterising the labelled drawings and the client figure from cold, a cold start to the
// first frame, and a headless walk of the flow.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "app/Stations.h"
#include "platform/render/ArtRasteriser.h"
#include "platform/render/LeafOpacity.h"
#include "platform/render/RasterMemory.h"
#include "shell/ClientFigure.h"
#include "app/WarmOverlays.h"
#include "scenario/ScenarioContext.h"
#include "styling/StylingState.h"
#include "washing/Washing.h"

namespace plum {
namespace {

struct Session {
  HeadlessDevices rec;
  Game game{gameStations(), rec.devices(), Settings{}, 7};
  Session() {
    loadContent(game.library);
    game.root.launch();
    // The screens are measured, not the gate before them: with no steps it lays no progress
    // screen over a station.
    game.root.promo().gate.loading_time = 0.0;
  }
  void click(const char* path) {
    Clip* c = game.root.find(path);
    if (!c) return;
    Point p = c->stageBounds().centre();
    game.stage.pointerMove(p);
    game.stage.pointerDown(p);
    game.stage.pointerUp(p);
    game.stage.advance(100);
  }
  // The washing screen played through: shampoo, lather, shower, towel; then Next shows.
  void washHair() {
    using namespace washing;
    auto rub = [this](const char* path) {
      Clip* c = game.root.find(path);
      if (!c) return;
      Point p = c->stageBounds().centre();
      for (int i = 1; i < kProgressEnd; ++i) game.stage.pointerMove({p.x + i % 2, p.y});
    };
    game.stage.clock().advanceFrames(kIntroEnd);
    click(kBottle);
    click(kHeadZone);
    game.stage.clock().advanceFrames(kPourEnd);
    rub(kLatherProgress);
    click(kShowerHead);
    game.stage.clock().advanceFrames(kRinseEnd);
    click(kTowel);
    rub(kTowelProgress);
  }
  void toStyling() {
    click("playBut");
    click("goBut");
    washHair();
    click("nextBut");
    game.stage.advance(1000);  // the wipe has run
  }
  // The styling screen's first visit: the dryer over the hair until the bar is full, then the
  // brush laid on the whole hair and its animation to the end.
  void firstStylingVisit() {
    click("icons0_mc");
    Clip* hair = game.root.find("mainmodelMC_mc/hairMC_mc/hitMc");
    if (!hair) return;
    Point p = hair->stageBounds().centre();
    for (int i = 0; i < 119; ++i) game.stage.pointerMove({p.x + i % 2, p.y});
    click("icons4_mc");
    game.stage.pointerMove(p);
    game.stage.pointerUp(p);
    game.stage.clock().advanceFrames(120);
  }
};

double peakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void composeFrames(benchmark::State& state, Session& s, Renderer& renderer,
                   const std::function<void()>& everyFrame = {}) {
  int w = int(state.range(0)), h = int(state.range(1));
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  renderer.render(*s.game.stage.root(), target, exactFit(w, h));  // warm the cache
  const RenderStats warm = renderer.stats();
  for (auto _ : state) {
    if (everyFrame) everyFrame();
    s.game.stage.clock().advanceFrames(1);
    renderer.render(*s.game.stage.root(), target, exactFit(w, h));
    cairo_surface_flush(target);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
  }
  cairo_surface_destroy(target);
  // Rasters made while frames were timed (drawings and filtered copies), per frame.
  const RenderStats& done = renderer.stats();
  double made = double(done.drawingsRasterised - warm.drawingsRasterised + done.rastersFiltered - warm.rastersFiltered);
  state.counters["rasters_per_frame"] = made / double(std::max<int64_t>(state.iterations(), 1));
  state.counters["cached_mb"] = double(renderer.cachedBytes()) / (1 << 20);
}

void BM_ComposeTitle(benchmark::State& state) {
  Session s;
  s.game.stage.advance(5000);  // past the intro logo
  Renderer renderer(contentDir() / "art");
  composeFrames(state, s, renderer);
}
BENCHMARK(BM_ComposeTitle)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_ComposeStylingWithFade(benchmark::State& state) {
  Session s;
  s.toStyling();
  // A strand's style clip fading, as a change animation does, for the whole run.
  if (Clip* style = s.game.root.find("mainmodelMC_mc/hairMC_mc/h4_mc/h01_mc"))
    s.game.stage.tweens().start(style->shared_from_this(), TweenProperty::Alpha, 1, 0.2, 3600, Easing::StrongOut,
                                s.game.stage.clock().now());
  Renderer renderer(contentDir() / "art");
  composeFrames(state, s, renderer);
}
BENCHMARK(BM_ComposeStylingWithFade)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// Free styling with all ten pieces changing at once: each change clip is set on a curler change
// again whenever its animation has handed back, a few frames apart, so that change animations
// and style fades run on every frame.
void BM_ComposeStylingAllPiecesChanging(benchmark::State& state) {
  Session s;
  s.toStyling();
  s.firstStylingVisit();
  Renderer renderer(contentDir() / "art");
  long frame = 0;
  auto keepChanging = [&] {
    ++frame;
    for (int piece = 1; piece <= 10; ++piece) {
      Clip* change = s.game.root.find(std::string(hairPiecePath(piece)) + "/h1_mc");
      int curler = piece <= kFrontStrands ? 7 : 3;
      if (change && change->currentFrame() != curler && frame >= piece * 3) change->showFrame(curler);
    }
  };
  composeFrames(state, s, renderer, keepChanging);
  state.counters["fades"] = s.game.root.station<StylingState>().fades.running(s.game.stage);
}
BENCHMARK(BM_ComposeStylingAllPiecesChanging)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
// The styling screen as the window's frames make it at 1920 x 1080 and 800 x 600, a tool dragged
// over the hair (range 2: 1) or nothing moving (0): the whole frame cleared and composed each
// time (range 3: 0), or composed into the pixels of the last frame with only the damage
// recomposed (1). `damaged_share` is the part of the frame's pixels recomposed.
void BM_StylingFrame(benchmark::State& state) {
  Session s;
  s.toStyling();
  s.firstStylingVisit();
  s.click("icons1_mc");
  Point hair{};
  if (Clip* c = s.game.root.find("mainmodelMC_mc/hairMC_mc/hitMc")) hair = c->stageBounds().centre();
  int w = int(state.range(0)), h = int(state.range(1));
  bool dragging = state.range(2) != 0, damage = state.range(3) != 0;
  Renderer renderer(contentDir() / "art");
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  auto whole = [&] {
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    renderer.render(*s.game.stage.root(), target, exactFit(w, h));
  };
  double recomposed = 0;
  long frames = 0;
  auto frame = [&] {
    if (!damage) return whole();
    for (const PixelRect& r : renderer.renderFrame(*s.game.stage.root(), target, exactFit(w, h)))
      recomposed += double(r.area());
  };
  frame();
  recomposed = 0;
  for (auto _ : state) {
    if (dragging) {
      double phase = (frames % 120) / 120.0;
      double dx = (phase < 0.5 ? phase : 1 - phase) * 240 - 60;
      s.game.stage.pointerMove({hair.x + dx, hair.y + 30 * ((frames / 7) % 2)});
    }
    s.game.stage.advance(1000.0 / 60);
    frame();
    ++frames;
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
  }
  if (damage && frames > 0) state.counters["damaged_share"] = recomposed / (double(frames) * w * h);
  cairo_surface_destroy(target);
}
BENCHMARK(BM_StylingFrame)
    ->ArgsProduct({{1920}, {1080}, {0, 1}, {0, 1}})
    ->Args({800, 600, 1, 0})
    ->Args({800, 600, 1, 1})
    ->Unit(benchmark::kMillisecond);

// The washing screen waiting for the shampoo, nothing pressed: the hint arrow bobs and the hint
// hand carries a faint bottle to her head, round and round. Each frame is composed into the last
// one's pixels with only the damage recomposed; `damaged_share` is the part recomposed.
void BM_WashingHintFrame(benchmark::State& state) {
  Session s;
  s.click("playBut");
  s.click("goBut");
  s.game.stage.clock().advanceFrames(washing::kIntroEnd + 30);
  int w = int(state.range(0)), h = int(state.range(1));
  Renderer renderer(contentDir() / "art");
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  renderer.renderFrame(*s.game.stage.root(), target, exactFit(w, h));
  double recomposed = 0;
  long frames = 0;
  for (auto _ : state) {
    s.game.stage.advance(1000.0 / 30);
    for (const PixelRect& r : renderer.renderFrame(*s.game.stage.root(), target, exactFit(w, h)))
      recomposed += double(r.area());
    ++frames;
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
  }
  if (frames > 0) state.counters["damaged_share"] = recomposed / (double(frames) * w * h);
  cairo_surface_destroy(target);
}
BENCHMARK(BM_WashingHintFrame)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The washing screen's busiest frames: the shower sprays while the foam melts and the wet hair
// comes in. A press on the shower head now and then keeps the rinse going for the whole run.
void BM_ComposeWashingRinse(benchmark::State& state) {
  using namespace washing;
  Session s;
  s.click("playBut");
  s.click("goBut");
  s.game.stage.clock().advanceFrames(kIntroEnd);
  s.click(kBottle);
  s.click(kHeadZone);
  s.game.stage.clock().advanceFrames(kPourEnd);
  Clip* lather = s.game.root.find(kLatherProgress);
  if (lather) {
    Point p = lather->stageBounds().centre();
    for (int i = 1; i < kProgressEnd; ++i) s.game.stage.pointerMove({p.x + i % 2, p.y});
  }
  s.click(kShowerHead);
  int w = int(state.range(0)), h = int(state.range(1));
  Renderer renderer(contentDir() / "art");
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  for (auto _ : state) {
    Clip* rinse = s.game.root.find(kRinse);
    if (rinse && rinse->currentFrame() > kRinseEnd - 10) s.click(kShowerHead);
    s.game.stage.clock().advanceFrames(1);
    renderer.render(*s.game.stage.root(), target, exactFit(w, h));
    cairo_surface_flush(target);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
  }
  cairo_surface_destroy(target);
}
BENCHMARK(BM_ComposeWashingRinse)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The title screen with the grown-ups' dialog over it (the screen with the most labelled
// buttons), rasterised from a cold cache with every drawing already parsed. A window of uneven
// scale draws each labelled drawing at one even scale first and stretches it; 1600 x 1200 is
// even and about as many pixels as 1920 x 1080, so the two show what that costs.
void BM_RasteriseLabelsCold(benchmark::State& state) {
  Session s;
  s.game.stage.advance(5000);  // past the intro logo
  if (Clip* dialog = s.game.root.find("termMc")) dialog->visible = true;
  int w = int(state.range(0)), h = int(state.range(1));
  Renderer renderer(contentDir() / "art");
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  renderer.render(*s.game.stage.root(), target, exactFit(w, h));  // parse every drawing once
  for (auto _ : state) {
    renderer.clearCache();
    renderer.render(*s.game.stage.root(), target, exactFit(w, h));
    cairo_surface_flush(target);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
  }
  cairo_surface_destroy(target);
}
BENCHMARK(BM_RasteriseLabelsCold)->Args({1600, 1200})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_RasteriseFigureCold(benchmark::State& state) {
  Session s;
  s.toStyling();
  Clip* figure = s.game.root.figure();
  for (auto _ : state) {
    Renderer renderer(contentDir() / "art");
    Bitmap picture = renderer.renderToBitmap(*figure, 800, 600, exactFit(800, 600) * inverse(figure->stageTransform()),
                                             0xFFFFFFFF);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
}
BENCHMARK(BM_RasteriseFigureCold)->Unit(benchmark::kMillisecond);

// Drawings that are drawn in bands in a 1080p window, each drawn whole (second argument 0) or in
// bands (1); the drawing stays parsed. The whole-hair glow (a blurred stroke) at the styling
// figure's scale, a back hair outline (masked) zoomed, the progress card (text, made from an even
// picture) and the logo at the end of its zoom.
void BM_RasteriseInBands(benchmark::State& state) {
  struct Drawing {
    const char* src;
    Rect viewBox;
    double scaleX, scaleY;
  };
  static const Drawing drawings[] = {
      {"figure/misc/hair_glow.svg", {226, 10, 348, 295}, 3.6, 2.7},
      {"figure/backhair/back_base_line.svg", {248, 34, 304, 317}, 4.8, 3.6},
      {"shell/progress_card.svg", {0, 0, 800, 600}, 2.4, 1.8},
      {"shell/logo.svg", {-200, -100, 400, 200}, 4.2, 3.15},
  };
  const Drawing& d = drawings[state.range(0)];
  const size_t never = SIZE_MAX, parsed = render::kDefaultParsedSourceBytes;
  Library library;
  const Art* art = library.addArt(d.src, d.viewBox);
  auto arts = state.range(1) ? std::make_unique<render::ArtRasteriser>(contentDir() / "art")
                             : std::make_unique<render::ArtRasteriser>(contentDir() / "art", parsed, never, never, never);
  arts->rasterise(*art, d.scaleX, d.scaleY);
  for (auto _ : state) benchmark::DoNotOptimize(arts->rasterise(*art, d.scaleX, d.scaleY).surface.get());
  state.SetLabel(d.src);
  state.counters["banded"] = double(arts->bandedRasters()) / double(state.iterations() + 1);
}
BENCHMARK(BM_RasteriseInBands)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// Every drawing of the game read and parsed, as a drawing let go is parsed again, and (1) the
// same with only the reading and the opacity folding.
void BM_ParseEveryDrawing(benchmark::State& state) {
  const bool foldOnly = state.range(0) != 0;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(contentDir() / "art"))
    if (e.path().extension() == ".svg") files.push_back(e.path());
  Library library;
  std::vector<const Art*> arts;
  for (const auto& f : files)
    arts.push_back(library.addArt(std::filesystem::relative(f, contentDir() / "art").string(), {0, 0, 1, 1}));
  for (auto _ : state) {
    if (foldOnly) {
      for (const auto& f : files) {
        std::ifstream in(f);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(render::foldLeafOpacity(text).size());
      }
    } else {
      render::ArtRasteriser parser(contentDir() / "art", 0);  // parses each, keeps none
      for (const Art* a : arts) benchmark::DoNotOptimize(parser.rasterise(*a, 0.01, 0.01).width);
    }
  }
  state.counters["drawings"] = double(files.size());
}
BENCHMARK(BM_ParseEveryDrawing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ColdStartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto s = std::make_unique<Session>();
    Renderer renderer(contentDir() / "art");
    // As the window does before its first frame.
    warmOverlays(renderer, s->game.root, 800, 600);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
    renderer.render(*s->game.stage.root(), target, exactFit(800, 600));
    cairo_surface_destroy(target);
  }
}
BENCHMARK(BM_ColdStartToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_HeadlessWalk(benchmark::State& state) {
  // As the window build runs: large rasters in their own mappings, the cache sized for the window.
  render::keepRastersInOwnMappings();
  Renderer renderer(contentDir() / "art");
  renderer.setCacheBudget(size_t(8) * 800 * 600 * 4);
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
  for (auto _ : state) {
    Session s;
    auto frame = [&] { renderer.render(*s.game.stage.root(), target, exactFit(800, 600)); };
    for (const char* path : {"playBut", "goBut", "nextBut", "nextBut1", "makeoverpanel1/arr2", "makeoverpanel1/arr2",
                             "makeoverpanel1/arr2", "makeoverpanel1/arr2", "finishBut", "replayBut"}) {
      frame();
      if (std::string_view(path) == "nextBut1") s.firstStylingVisit();
      if (std::string_view(path) == "nextBut") {
        s.washHair();
        frame();
      }
      s.click(path);
    }
    frame();
  }
  cairo_surface_destroy(target);
  state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_HeadlessWalk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plum

BENCHMARK_MAIN();
