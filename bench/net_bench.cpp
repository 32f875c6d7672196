// Frames while the network is busy: the game's whole frame (the network's pump, one display
// frame of the game, the composition at 800 x 600) while a start feed downloads slowly, while
// one hangs until its time-out, and while the built-in .invalid host fails its lookup. The
// figure that matters is the slowest frame, reported as max_frame_ms (and which frame it was), and
// the slowest pump of the network alone, max_pump_ms.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/net/LoopbackServer.h"
#include "shell/scenario/ScenarioContext.h"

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
  Game game(devices.devices(), settings, 1);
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

}  // namespace
}  // namespace plum

BENCHMARK_MAIN();
