// The renderer's frame cost on a synthetic screen built like the styling screen: a full-stage
// backdrop, the figure scaled 1.5 with ten dyed hair pieces under one colour filter, a tool tray,
// a side panel, buttons, a label, and a hint that fades in and out on every frame.
//
//   ComposeFrame     one warm frame (clear + composite), as the window draws it
//   ColdRasterise    the same frame with an empty raster cache (drawings already parsed)
//   ColdStart        a new renderer: every drawing read, parsed and rasterised

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/Library.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"

namespace {

using namespace plum;

// A dye: the warm brown hair pushed toward plum.
constexpr ColorMatrix kDye = {0.9f, 0.1f, 0.3f, 0, 10,  //
                              0.1f, 0.6f, 0.1f, 0, 0,   //
                              0.3f, 0.1f, 1.0f, 0, 20,  //
                              0,    0,    0,    1, 0};

// Gives the drawing a viewBox equal to its box, so the body is written in the piece's own
// coordinates even when the origin is negative: {-20, -25, 40, 50} puts (0, 0) in the middle.
std::string svg(Rect box, const std::string& body) {
  char head[256];
  std::snprintf(head, sizeof head,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%g %g %g %g\" width=\"%g\" "
                "height=\"%g\">",
                box.x, box.y, box.width, box.height, box.width, box.height);
  return head + body + "</svg>";
}

// A rounded, outlined blob with a soft gradient and a highlight, like most of the game's pieces.
std::string piece(Rect box, const char* from, const char* to, int seed) {
  // The 3-unit inset, with the matching 6 taken off widths and heights below, leaves room for the
  // outline: a stroke 3 wide reaches 1.5 beyond the path. For {-20, -25, 40, 50} the shape starts
  // at (-17, -22).
  double w = box.width, h = box.height, x = box.x + 3, y = box.y + 3;
  char body[1400];
  // The seed moves just one control point of the curve, by -2 to +2, and repeats after five, so
  // strands 0 and 5 get identical text but still count as separate drawings. The gradient id "g"
  // can be the same throughout because each piece goes into a file of its own.
  std::snprintf(body, sizeof body,
                "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"1\" stop-color=\"%s\"/>"
                "</linearGradient></defs>"
                "<path d=\"M%g %g C%g %g %g %g %g %g S%g %g %g %g Z\" fill=\"url(#g)\" "
                "stroke=\"#3D1F47\" stroke-width=\"3\"/>"
                "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"url(#g)\" "
                "stroke=\"#3D1F47\" stroke-width=\"3\" opacity=\"0.8\"/>"
                "<ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\" fill=\"#FFFFFF\" opacity=\"0.45\"/>",
                from, to, x, y + h * 0.5, x + w * 0.1, y - 2 + seed % 5, x + w * 0.7, y, x + w - 6,
                y + h * 0.4, x + w * 0.4, y + h - 6, x, y + h * 0.5, x + w * 0.15, y + h * 0.3,
                w * 0.7 - 6, h * 0.6 - 6, std::min(w, h) * 0.2, x + w * 0.35, y + h * 0.25, w * 0.15,
                h * 0.08);
  return svg(box, body);
}

// Owns the art directory, the library and the clip tree. `hint` is a borrowed pointer into the
// tree under `root`, valid while that clip stays there.
struct Scene {
  std::filesystem::path dir;
  Library library;
  std::shared_ptr<Clip> root;
  Clip* hint = nullptr;
  int drawings = 0;

  Scene() {
    // The process id keeps two benchmark runs at the same time out of each other's files.
    dir = std::filesystem::temp_directory_path() / ("plum-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    root = std::make_shared<Clip>(library, nullptr);

    std::string backdrop =
        "<defs><linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        "<stop offset=\"0\" stop-color=\"#8FD3FF\"/><stop offset=\"1\" stop-color=\"#FFF5E6\"/>"
        "</linearGradient></defs><rect width=\"800\" height=\"600\" fill=\"url(#sky)\"/>";
    // Stripes 60 wide at a pitch of 70. The last one starts at 770 and runs to 830, past the
    // 800-wide viewBox.
    for (int i = 0; i < 12; ++i) {
      char tile[200];
      std::snprintf(tile, sizeof tile,
                    "<rect x=\"%d\" y=\"420\" width=\"60\" height=\"180\" fill=\"#FF8FB1\" "
                    "opacity=\"0.3\"/>",
                    i * 70);
      backdrop += tile;
    }
    add(*root, "backdrop.svg", {0, 0, 800, 600}, svg({0, 0, 800, 600}, backdrop), 0, 0);

    // The figure in its own 800 x 600 space, placed as on the styling screen.
    auto figure = group(*root, -200, -10, 1.5);
    add(*figure, "body.svg", {300, 260, 200, 340}, piece({300, 260, 200, 340}, "#7FD8BE", "#4FB89E", 1), 0, 0);
    add(*figure, "neck.svg", {375, 220, 50, 60}, piece({375, 220, 50, 60}, "#F2C9A0", "#E0AE82", 2), 0, 0);
    auto back = group(*figure, 0, 0, 1);
    add(*back, "backhair.svg", {300, 60, 200, 260}, piece({300, 60, 200, 260}, "#8B5A2B", "#6B4020", 3), 0, 0);
    // The filter goes on the group rather than on the shape. This one piece and the nine strands
    // below make up the ten dyed ones.
    back->filters = {kDye};
    add(*figure, "head.svg", {330, 90, 140, 160}, piece({330, 90, 140, 160}, "#F2C9A0", "#E0AE82", 4), 0, 0);
    for (int i = 0; i < 4; ++i)
      add(*figure, "face" + std::to_string(i) + ".svg", {0, 0, 30, 20},
          piece({0, 0, 30, 20}, "#FF8FB1", "#7B3F8C", i), 355 + 30 * (i % 2) * 2, 150 + 25 * (i / 2));
    auto hair = group(*figure, 0, 0, 1);
    // Strand centres, since each strand's box is centred on its origin: one on top, then four down
    // the left and four down the right, mirrored about x = 400 (335 and 465, 325 and 475).
    const Point strands[9] = {{400, 85},  {335, 110}, {325, 150}, {325, 190}, {330, 230},
                              {465, 110}, {475, 150}, {475, 190}, {470, 230}};
    for (int i = 0; i < 9; ++i)
      add(*hair, "strand" + std::to_string(i) + ".svg", {-20, -25, 40, 50},
          piece({-20, -25, 40, 50}, "#B07A45", "#8B5A2B", i), strands[i].x, strands[i].y);
    hair->filters = {kDye};

    // The tool tray down the right edge and the dryer panel on the left.
    add(*root, "tray.svg", {0, 0, 130, 520}, piece({0, 0, 130, 520}, "#FFF5E6", "#FFD166", 5), 660, 60);
    // Two columns at x = 695 and 755, six rows from y = 100 to 475, all inside the tray, which
    // spans 660 to 790 across and 60 to 580 down.
    for (int i = 0; i < 12; ++i)
      add(*root, "tool" + std::to_string(i) + ".svg", {-28, -28, 56, 56},
          piece({-28, -28, 56, 56}, "#FFD166", "#FF8FB1", i), 695 + 60 * (i % 2), 100 + 75 * (i / 2));
    add(*root, "panel.svg", {0, 0, 110, 380}, piece({0, 0, 110, 380}, "#FFF5E6", "#8FD3FF", 6), 10, 110);
    add(*root, "bar.svg", {0, 0, 40, 300}, piece({0, 0, 40, 300}, "#7B3F8C", "#3D1F47", 7), 45, 150);
    // The integer divisions place the four at (560, 540), (640, 540), (560, 100) and (140, 100); i
    // / 3 is 1 for the last button alone, which sends it to the left side.
    for (int i = 0; i < 4; ++i)
      add(*root, "button" + std::to_string(i) + ".svg", {-35, -35, 70, 70},
          piece({-35, -35, 70, 70}, "#7B3F8C", "#FF8FB1", i), 560 + 80 * (i % 2) - 500 * (i / 3),
          540 - 440 * (i / 2 % 2));

    auto fade = group(*root, 240, 280, 1);
    add(*fade, "hint.svg", {0, 0, 90, 60}, piece({0, 0, 90, 60}, "#FFD166", "#FF8FB1", 8), 0, 0);
    // The group is kept, not the shape in it, so ComposeFrame fades the hint through its parent's
    // alpha.
    hint = fade.get();

    TextStyle style;
    style.size = 28;
    style.width = 200;
    style.align = TextStyle::Align::Centre;
    auto label = std::make_shared<Clip>(library, nullptr, Clip::Kind::Text);
    label->initText("Style her hair!", style);
    label->x = 300;
    label->y = 20;
    root->addChild(label);
  }
  // Runs at program exit, because the scene is a static. The renderers that read from this
  // directory are locals of the benchmarks and are gone by then.
  ~Scene() { std::filesystem::remove_all(dir); }

  std::shared_ptr<Clip> group(Clip& parent, double x, double y, double scale) {
    auto g = std::make_shared<Clip>(library, nullptr);
    g->x = x;
    g->y = y;
    g->scaleX = g->scaleY = scale;
    parent.addChild(g);
    return g;
  }
  // `box` must be the one `text` was built with, as the library is told the box separately from
  // the file's viewBox.
  void add(Clip& parent, const std::string& file, Rect box, const std::string& text, double x, double y) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // library hears of it.
    std::ofstream(dir / file) << text;
    auto s = std::make_shared<Clip>(library, nullptr, Clip::Kind::Shape);
    s->initShape(library.addArt(file, box));
    s->x = x;
    s->y = y;
    parent.addChild(s);
    // Ends at 38 for this scene; the text label is not counted.
    ++drawings;
  }
};

// Built on the first call and shared by every benchmark that draws, so the files are written once,
// outside the timed loops. The hint's alpha carries over from one benchmark to the next.
Scene& scene() {
  static Scene s;
  return s;
}

// Owns its cairo surface and must not be copied, or both copies would destroy it.
struct Target {
  cairo_surface_t* surface;
  explicit Target(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h)) {}
  ~Target() { cairo_surface_destroy(surface); }
  void clear() {
    cairo_t* cr = cairo_create(surface);
    // SOURCE replaces the old pixels instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
};

void ComposeFrame(benchmark::State& state) {
  Scene& s = scene();
  int w = int(state.range(0)), h = int(state.range(1));
  Renderer renderer(s.dir);
  Target target(w, h);
  Transform fit = exactFit(w, h);
  renderer.render(*s.root, target.surface, fit);  // warm the cache
  int frame = 0;
  for (auto _ : state) {
    // Swings between 0 and 1 about once every 31 frames; the first frame gets 0.5 + 0.5 *
    // sin(0.2), about 0.60.
    s.hint->alpha = 0.5 + 0.5 * std::sin(++frame * 0.2);
    target.clear();
    renderer.render(*s.root, target.surface, fit);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target.surface));
  }
  state.counters["drawings"] = s.drawings;
  // The renderer's totals include the warming frame before the loop. They are read before the
  // picture below is made, so that one stays out of them.
  state.counters["rasterised"] = double(renderer.stats().drawingsRasterised);
  state.counters["filtered"] = double(renderer.stats().rastersFiltered);
  // The floor of 1 makes the share 0 instead of a division by zero when nothing was composited.
  state.counters["fast_share"] =
      double(renderer.stats().fastPath) / double(std::max<size_t>(renderer.stats().composited, 1));
  // The value is a path prefix: "out" gives "out-800x600.png". The picture shows the hint at its
  // last alpha and is made after timing has ended.
  if (const char* keep = std::getenv("PLUM_BENCH_PNG")) {
    Bitmap picture = renderer.renderToBitmap(*s.root, w, h, fit, 0xFFFFFFFF);
    writePng(std::string(keep) + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png", picture);
  }
}

void ColdRasterise(benchmark::State& state) {
  Scene& s = scene();
  int w = int(state.range(0)), h = int(state.range(1));
  Renderer renderer(s.dir);
  Target target(w, h);
  Transform fit = exactFit(w, h);
  renderer.render(*s.root, target.surface, fit);  // parse every drawing once
  for (auto _ : state) {
    // Inside the loop, so dropping the rasters is timed together with making them again.
    renderer.clearCache();
    target.clear();
    renderer.render(*s.root, target.surface, fit);
  }
}

void ColdStart(benchmark::State& state) {
  Scene& s = scene();
  int w = int(state.range(0)), h = int(state.range(1));
  Target target(w, h);
  Transform fit = exactFit(w, h);
  for (auto _ : state) {
    // Constructed and destroyed in each iteration, so the renderer's teardown is part of the
    // figure too.
    Renderer renderer(s.dir);
    target.clear();
    renderer.render(*s.root, target.surface, fit);
  }
}

// A yardstick for the other figures: moving one finished frame in memory with no scene drawn.
void BareCopy(benchmark::State& state) {
  int w = int(state.range(0)), h = int(state.range(1));
  Target from(w, h), to(w, h);
  from.clear();
  for (auto _ : state) {
    cairo_surface_flush(to.surface);
    // Both surfaces have the same size and format, hence the same stride, so one block covers the
    // frame: 3200 * 600 = 1,920,000 bytes at 800 x 600.
    std::memcpy(cairo_image_surface_get_data(to.surface), cairo_image_surface_get_data(from.surface),
                size_t(cairo_image_surface_get_stride(to.surface)) * size_t(h));
    benchmark::DoNotOptimize(cairo_image_surface_get_data(to.surface));
  }
}

// Each pair arrives as range(0) and range(1), which the benchmarks read as width and height in
// that order.
#define SIZES ->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond)
BENCHMARK(ComposeFrame) SIZES;
BENCHMARK(ColdRasterise) SIZES;
BENCHMARK(ColdStart) SIZES;
BENCHMARK(BareCopy) SIZES;

}  // namespace

BENCHMARK_MAIN();
