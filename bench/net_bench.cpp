// Frames while the network is busy: the game's whole frame (the network's pump, one display
// frame of the game, the composition at 800 x 600) while a start feed downloads slowly, while
// one hangs until its time-out, and while the built-in .invalid host fails its lookup. The
// figure that matters is the slowest frame, reported as max_frame_ms (and which frame it was), and
// the slowest pump of the network alone, max_pump_ms.
//
// Then the same frames while a costly picture arrives (a 4096 x 4096 PNG, a 1 KB JPEG whose
// header claims 4096 x 4096, a progressive JPEG of 1,000 scans), the worker's time for each of
// them alone, and the run's peak memory with four 4096 x 4096 pictures named by the feeds against
// the same run with none. Then hostile pictures (a PNG whose data inflates far past its rows, a
// GIF whose screen is far larger than its bytes): the slowest frame while each arrives and when
// it is finished or refused, and on the worker alone its decode, a picture queued behind four of
// them, and closing with one under way.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "app/Stations.h"
#include "platform/image/Picture.h"
#include "platform/image/PictureDecoder.h"
#include "platform/net/LoopbackServer.h"
#include "platform/render/RasterMemory.h"
#include "scenario/ScenarioContext.h"

namespace plum {
namespace {

constexpr const char* kStartPath = "/vt_app_settings/settings_start_800x600.txt";
constexpr double kFramePeriodMs = 1000.0 / 60;

enum class Network { Downloading, Hanging, Offline };

// The feed's outcome opens the terms dialog (the defaults do); its first drawing is a
// rasterisation like any overlay's first showing. `warmDialog` draws it once before the frames
// are timed, as the window does before its first frame (warmOverlays); without it the first
// showing's rasterising is in the figures too.
void runFrames(benchmark::State& state, Network network, bool warmDialog) {
  LoopbackServer server(60000);
  LoopbackServer::Answer feed;
  feed.body = "parents=off|privacy=on|case=2|load=5|show=3|small_id=|small_img=|xml_img_id=|img_img_url=" +
              std::string(60000, ' ');
  feed.chunked = true;
  if (network == Network::Hanging) feed.kind = LoopbackServer::Answer::Kind::Hang;
  server.answer(kStartPath, feed);
  server.delay(kStartPath, network == Network::Downloading ? 1500 : 0);

  HeadlessDevices devices;
  Settings settings;
  if (network != Network::Offline) settings.settingsHost = server.base();
  Game game(gameStations(), devices.devices(), settings, 1);
  loadContent(game.library);
  game.root.launch();
  Renderer renderer(contentDir() / "art");
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
  // Two seconds of the title screen before any timing: its wipe and logo are drawn once. The
  // network has not moved yet (it moves only when pumped), so the feed starts with the timing.
  for (int i = 0; i < 60; ++i) {
    game.stage.clock().advanceFrames(1);
    renderer.render(*game.stage.root(), target, exactFit(800, 600));
  }
  if (Clip* dialog = warmDialog ? game.root.find("termMc") : nullptr) {
    dialog->visible = true;
    renderer.render(*game.stage.root(), target, exactFit(800, 600));
    dialog->visible = false;
  }

  double slowest = 0, total = 0, slowestPump = 0;
  long frames = 0, slowestAt = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto start = Clock::now();
    devices.http.pump();
    slowestPump = std::max(slowestPump, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    game.stage.clock().advanceFrames(1);
    renderer.render(*game.stage.root(), target, exactFit(800, 600));
    cairo_surface_flush(target);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.SetIterationTime(ms / 1000);
    if (ms > slowest) slowestAt = frames;
    slowest = std::max(slowest, ms);
    total += ms;
    ++frames;
    // The rest of a 60 Hz frame passes, as in the window, so the network has real time to act.
    if (ms < kFramePeriodMs) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kFramePeriodMs - ms));
  }
  state.counters["max_frame_ms"] = slowest;
  state.counters["mean_frame_ms"] = frames ? total / frames : 0;
  state.counters["max_pump_ms"] = slowestPump;
  state.counters["slowest_frame"] = double(slowestAt);
  state.counters["feed_still_out"] = game.root.promo().feeds.startRequest ? 1 : 0;
  cairo_surface_destroy(target);
}

// 300 frames at 60 Hz: five seconds, past the feed's 4000 ms time-out.
// The argument: 0 with the dialog's rasters cold, 1 with them warm.
void BM_FramesWhileAFeedDownloads(benchmark::State& state) { runFrames(state, Network::Downloading, state.range(0)); }
void BM_FramesWhileAFeedHangsToItsTimeOut(benchmark::State& state) { runFrames(state, Network::Hanging, state.range(0)); }
void BM_FramesWhileTheLookupFails(benchmark::State& state) { runFrames(state, Network::Offline, state.range(0)); }
BENCHMARK(BM_FramesWhileAFeedDownloads)->Arg(0)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramesWhileAFeedHangsToItsTimeOut)->Arg(0)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramesWhileTheLookupFails)->Arg(0)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr const char* kEndPath = "/vt_app_settings/settings_end_800x600.txt";

enum class Costly { LargePng, ShortJpeg, ManyScans, ManyScansLarge };

std::string costlyPicture(Costly kind) {
  switch (kind) {
    case Costly::LargePng: return makePng(4096, 4096, PngLook{0x8FD3FF, false});
    case Costly::ShortJpeg: return makeJpegClaiming(4096, 4096);
    case Costly::ManyScans: return makeProgressiveJpeg(2048, 2048, 1000);
    case Costly::ManyScansLarge: return makeProgressiveJpeg(4096, 4096, 1000);  // seconds to make
  }
  return {};
}

// A game on the title screen whose start and end feeds name the pictures served at /p1 ... /p4
// (the corner image, pop-up image 1, the end image, pop-up image 2); an empty URL names none.
struct PictureRun {
  LoopbackServer server{60000};
  HeadlessDevices devices;
  std::unique_ptr<Game> game;
  Renderer renderer{contentDir() / "art"};
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);

  explicit PictureRun(const std::string pictures[4]) {
    auto url = [&](int i) { return pictures[i].empty() ? std::string() : server.base() + "/p" + std::to_string(i + 1); };
    using Answer = LoopbackServer::Answer;
    for (int i = 0; i < 4; ++i)
      if (!pictures[i].empty()) server.answer("/p" + std::to_string(i + 1), Answer::of(pictures[i]));
    server.answer(kStartPath, Answer::of("parents=off|privacy=off|case=2|load=5|show=3|small_id=corner.game|small_img=" +
                                         url(0) + "|xml_img_id=pop.one|img_img_url=" + url(1)));
    server.answer(kEndPath,
                  Answer::of("small_id=end.game|small_img=" + url(2) + "|xml_img_id=pop.two|img_img_url=" + url(3)));
    Settings settings;
    settings.settingsHost = server.base();
    game = std::make_unique<Game>(gameStations(), devices.devices(), settings, 1);
    loadContent(game->library);
    game->root.launch();
  }
  ~PictureRun() { cairo_surface_destroy(target); }

  // One whole frame as the window runs it: the network's and the pictures' pump, then the frame.
  void frame() {
    devices.http.pump();
    devices.pictures.pump();
    game->stage.clock().advanceFrames(1);
    renderer.render(*game->stage.root(), target, exactFit(800, 600));
    cairo_surface_flush(target);
  }
  bool settled() const { return devices.http.inFlight() == 0 && devices.pictures.pending() == 0; }
};

// The slowest frame while pop-up image 1 arrives: 300 frames at 60 Hz, the picture's download
// and decode among them. picture_shown says whether the pop-up opened (only the PNG should).
void BM_FramesWhileAPictureArrives(benchmark::State& state) {
  const std::string pictures[4] = {"", costlyPicture(Costly(state.range(0))), "", ""};
  PictureRun run(pictures);
  for (int i = 0; i < 60; ++i) {
    run.game->stage.clock().advanceFrames(1);
    run.renderer.render(*run.game->stage.root(), run.target, exactFit(800, 600));
  }
  double slowest = 0, total = 0;
  long frames = 0, slowestAt = 0, settledAt = -1;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto start = Clock::now();
    run.frame();
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.SetIterationTime(ms / 1000);
    if (ms > slowest) slowestAt = frames;
    slowest = std::max(slowest, ms);
    total += ms;
    if (settledAt < 0 && run.settled()) settledAt = frames;
    ++frames;
    if (ms < kFramePeriodMs) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kFramePeriodMs - ms));
  }
  state.counters["max_frame_ms"] = slowest;
  state.counters["mean_frame_ms"] = frames ? total / frames : 0;
  state.counters["slowest_frame"] = double(slowestAt);
  state.counters["settled_at_frame"] = double(settledAt);
  state.counters["picture_shown"] = run.game->root.promo().images.xmlImageLoaded ? 1 : 0;
  state.counters["bytes"] = double(pictures[1].size());
}
// 0: a 4096 x 4096 PNG; 1: a short JPEG claiming 4096 x 4096; 2: a progressive JPEG of 1,000 scans.
BENCHMARK(BM_FramesWhileAPictureArrives)->DenseRange(0, 2)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// The worker's time for one of the pictures above, kept at the stage's size: the work a picture
// costs, off the game's thread. 3: the progressive JPEG of 1,000 scans at 4096 x 4096.
void BM_DecodeOnTheWorker(benchmark::State& state) {
  std::string bytes = costlyPicture(Costly(state.range(0)));
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  bool decoded = false;
  for (auto _ : state) {
    std::string why;
    decoded = bool(decodePicture(data, why, PictureFit::scaleInto(800, 600)));
  }
  state.counters["decoded"] = decoded ? 1 : 0;
}
BENCHMARK(BM_DecodeOnTheWorker)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Pictures whose bytes say little and cost much: a 16 x 16 PNG of just under 8 MiB whose one IDAT
// inflates to 8 GiB, one of 1 MiB with 1 GiB of surplus, an interlaced 4096 x 4096 PNG of 65 KB,
// a plain 4096 x 4096 PNG, and a GIF of a few dozen bytes claiming a 2306 x 770 screen. The first
// takes about 20 s to make; each is made once.
enum class Hostile { Surplus8G, Surplus1G, InterlacedLarge, PlainLarge, ScreenGif, Count };
const char* const kHostileNames[] = {"8 MiB PNG, 8 GiB inflated", "1 MiB PNG, 1 GiB inflated",
                                     "interlaced 4096 x 4096 PNG", "plain 4096 x 4096 PNG", "GIF claiming 2306 x 770"};

const std::string& hostilePicture(Hostile kind) {
  static std::string made[size_t(Hostile::Count)];
  std::string& bytes = made[size_t(kind)];
  if (bytes.empty()) switch (kind) {
      case Hostile::Surplus8G: bytes = makePngWithSurplus(16, 16, uint64_t(8) << 30); break;
      case Hostile::Surplus1G: bytes = makePngWithSurplus(16, 16, uint64_t(1) << 30); break;
      case Hostile::InterlacedLarge: bytes = makePng(4096, 4096, PngLook{0x8FD3FF, false, true}); break;
      case Hostile::PlainLarge: bytes = makePng(4096, 4096, PngLook{0x8FD3FF, false}); break;
      case Hostile::ScreenGif: bytes = makeGifOnScreen(2306, 770); break;
      case Hostile::Count: break;
    }
  return bytes;
}

// The slowest frame while a hostile picture arrives as pop-up image 1, and the time from the
// first timed frame until it is finished or refused (the feed, the download over loopback and
// the decode: settled_ms; -1 when not within 30 s). shown says whether the pop-up opened.
void BM_FramesWhileAHostilePictureArrives(benchmark::State& state) {
  const Hostile kind = Hostile(state.range(0));
  const std::string pictures[4] = {"", hostilePicture(kind), "", ""};
  state.SetLabel(kHostileNames[state.range(0)]);
  double slowest = 0, settledMs = -1;
  bool shown = false;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    PictureRun run(pictures);
    for (int i = 0; i < 60; ++i) {
      run.game->stage.clock().advanceFrames(1);
      run.renderer.render(*run.game->stage.root(), run.target, exactFit(800, 600));
    }
    auto begun = Clock::now();
    for (int frame = 0; frame < 30 * 60; ++frame) {
      auto start = Clock::now();
      run.frame();
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      slowest = std::max(slowest, ms);
      // The feed's request is out from the launch, and the picture's follows in the same pump.
      if (run.settled()) {
        settledMs = std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
        break;
      }
      if (ms < kFramePeriodMs) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kFramePeriodMs - ms));
    }
    shown = run.game->root.promo().images.xmlImageLoaded;
  }
  state.counters["max_frame_ms"] = slowest;
  state.counters["settled_ms"] = settledMs;
  state.counters["shown"] = shown ? 1 : 0;
  state.counters["bytes"] = double(pictures[1].size());
}
BENCHMARK(BM_FramesWhileAHostilePictureArrives)->DenseRange(0, int(Hostile::Count) - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The worker alone: each hostile picture's decode at the stage's fit (decode_ms), how long a
// small picture queued behind four of them waits for its answer (behind_four_ms; -1: not
// within 60 s), and how long closing takes with one of them under way (close_ms).
void BM_HostilePicturesOnTheWorker(benchmark::State& state) {
  const Hostile kind = Hostile(state.range(0));
  state.SetLabel(kHostileNames[state.range(0)]);
  const std::string& hostile = hostilePicture(kind);
  const std::vector<uint8_t> bytes(hostile.begin(), hostile.end());
  const std::string small = makeOpaquePng(100, 100);
  using Clock = std::chrono::steady_clock;
  auto msSince = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
  double decodeMs = 0, behindMs = -1, closeMs = 0;
  std::string why;
  for (auto _ : state) {
    auto start = Clock::now();
    bool decoded = bool(decodePicture(bytes, why, PictureFit::scaleInto(800, 600)));
    decodeMs = msSince(start);
    if (decoded) why = "decoded";
    {
      PictureDecoder decoder;
      auto nothing = [](std::optional<Bitmap>, const std::string&) {};
      for (int i = 0; i < 4; ++i) decoder.decode(bytes, PictureFit::scaleInto(800, 600), nothing);
      bool answered = false;
      start = Clock::now();
      decoder.decode(std::vector<uint8_t>(small.begin(), small.end()), PictureFit::scaleInto(800, 600),
                     [&](std::optional<Bitmap>, const std::string&) { answered = true; });
      while (!answered && msSince(start) < 60000) {
        decoder.waitForResult(5);
        decoder.pump();
      }
      if (answered) behindMs = msSince(start);
    }
    auto decoder = std::make_unique<PictureDecoder>();
    decoder->decode(bytes, PictureFit::scaleInto(800, 600), [](std::optional<Bitmap>, const std::string&) {});
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(100, int(decodeMs / 2))));
    start = Clock::now();
    decoder.reset();
    closeMs = msSince(start);
  }
  state.counters["decode_ms"] = decodeMs;
  state.counters["behind_four_ms"] = behindMs;
  state.counters["close_ms"] = closeMs;
  state.SetLabel(std::string(kHostileNames[state.range(0)]) + ": " + why);
}
BENCHMARK(BM_HostilePicturesOnTheWorker)->DenseRange(0, int(Hostile::Count) - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident memory: the high-water mark is reset before the run and read after it.
double residentMb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(line.find(':') + 1)) / 1024.0;
  return 0;
}

// The title screen until every picture the feeds name has been downloaded, decoded and handed
// over (and two seconds more), with none named (0), four 4096 x 4096 PNGs (1), or four interlaced
// ones (2, which are read whole before they are scaled down). peak_mb is the
// run's peak resident memory, from_mb what was resident when it began; the pictures' cost is the
// difference of peak_mb between the two.
void BM_PeakMemoryWithLargePictures(benchmark::State& state) {
  // As the window build runs: large buffers in their own mappings.
  render::keepRastersInOwnMappings();
  double from = 0, peak = 0;
  bool allShown = false;
  for (auto _ : state) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    from = residentMb("VmRSS:");
    std::string picture = state.range(0) ? makePng(4096, 4096, PngLook{0xFFD166, false, state.range(0) == 2}) : std::string();
    const std::string pictures[4] = {picture, picture, picture, picture};
    picture.clear();
    PictureRun run(pictures);
    for (int i = 0; i < 600 && !(i > 120 && run.settled()); ++i) {
      run.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const ImageState& images = run.game->root.promo().images;
    allShown = images.xmlImageLoaded && images.pictures[0] && images.pictures[2] && images.pictures[3];
    peak = residentMb("VmHWM:");
  }
  state.counters["from_mb"] = from;
  state.counters["peak_mb"] = peak;
  state.counters["pictures_ready"] = allShown ? 1 : 0;
}
BENCHMARK(BM_PeakMemoryWithLargePictures)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plum

BENCHMARK_MAIN();
