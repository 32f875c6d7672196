// Window-level figures, in a real window: run it under an X server big enough for a 1080p window,
//
//   SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench/plum_window_bench
//
// and it prints, as "name: figure" lines a later run can be compared with:
// - start-up: exec of the release game binary to its first presented frame, median of 10 launches
//   (a preloaded probe notes the moment of the first present and ends the process);
// - first showings: for every press of a playthrough (and of a second one after Replay), the time
//   from the press to the end of the first frame drawn after it, at 800 x 600 and 1920 x 1080;
// - frames: one pass of the window's loop (advance, compose, send what changed) on the styling
//   screen with a tool dragged over the hair and with nothing moving, against a bare present and
//   an upload-and-present of the same window; medians of wall and CPU time;
// - peak memory: the resident peak of a process that plays the game twice through with Replay in
//   a window of each size, sounds loaded as the game loads them, and what was resident after the
//   fullest pass (libraries, heap in use, the raster cache, the window's pixels);
// - drawings: every drawing rasterised alone at each window size, the resident peak while it is
//   made over the raster it leaves (librsvg's own group surfaces), the largest first.
// - every pass: the start-up and both rounds of the playthrough above, each pass of the window's
//   loop timed: the slowest, how many took over 16.7 ms, and where each of those came (the step,
//   the press before it, the screen, what the pass did);
// - dragging turn about: the styling frame with a tool dragged against a bare send of the same
//   rectangles and of the whole window, frame by frame in turn.
// One part can be asked for by name: startup, latency, frames, passes, drag, memory or drawings;
// `startup BINARY` times another build of the game binary.

#include <SDL.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Stations.h"
#include "platform/ads/ScriptedAdClient.h"
#include "platform/image/PictureDecoder.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/render/ArtRasteriser.h"
#include "platform/render/ClipPainter.h"
#include "platform/render/RasterMemory.h"
#include "platform/sdl/SdlMixerAudio.h"
#include "platform/sdl/Window.h"
#include "platform/services/Recording.h"
#include "promo/Promo.h"
#include "app/WarmOverlays.h"
#include "shell/Game.h"
#include "washing/Washing.h"

namespace plum {
namespace {

constexpr double kFrameMs = 1000.0 / 60;

double clockMs(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
double wallMs() { return clockMs(CLOCK_MONOTONIC); }
double cpuMs() { return clockMs(CLOCK_PROCESS_CPUTIME_ID); }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
double maxOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// ---------------------------------------------------------------------------------------------
// Start-up

// Exec of `binary` to its first frame shown, in ms, one launch a figure.
std::vector<double> firstFrames(const char* binary, int launches);

// The game's launches and the bare window's, turn about: one of each at a time.
void startup(const char* binary) {
  std::vector<double> ms, bare;
  for (int run = 0; run < 10; ++run) {
    for (double m : firstFrames(binary, 1)) ms.push_back(m);
    for (double m : firstFrames(PLUM_BARE_WINDOW, 1)) bare.push_back(m);
  }
  std::printf("startup exec_to_first_frame_ms: median %.1f [%.1f-%.1f] of %zu\n", median(ms),
              ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()), maxOf(ms), ms.size());
  std::printf("startup bare SDL window, exec to its first frame: median %.1f [%.1f-%.1f] of %zu; the game %.2f x\n",
              median(bare), bare.empty() ? 0 : *std::min_element(bare.begin(), bare.end()), maxOf(bare), bare.size(),
              median(bare) > 0 ? median(ms) / median(bare) : 0);
}

std::vector<double> firstFrames(const char* binary, int launches) {
  std::vector<double> ms;
  std::string stamp = "/tmp/plum_first_frame_" + std::to_string(getpid());
  for (int run = 0; run < launches; ++run) {
    std::remove(stamp.c_str());
    double start = wallMs();
    pid_t child = fork();
    if (child == 0) {
      setenv("LD_PRELOAD", PLUM_FIRST_PRESENT_PROBE, 1);
      setenv("PLUM_FIRST_FRAME_FILE", stamp.c_str(), 1);
      setenv("SDL_AUDIODRIVER", "dummy", 0);
      execl(binary, binary, static_cast<char*>(nullptr));
      _exit(127);
    }
    // The probe ends the game at its first present; one that never presents is ended after 20 s.
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 2000 && !ended; ++i) {
      if (waitpid(child, &status, WNOHANG) == child) ended = true;
      else usleep(10000);
    }
    if (!ended) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    std::ifstream in(stamp);
    long long ns = 0;
    if (in >> ns) ms.push_back(double(ns) / 1e6 - start);
  }
  std::remove(stamp.c_str());
  return ms;
}

// ---------------------------------------------------------------------------------------------
// The game in a window, driven by the benchmark

// ---------------------------------------------------------------------------------------------
// Resident memory, from the kernel's own accounts

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when absent.
long statusKb(std::string_view field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() && line[field.size()] == ':')
      return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

// Makes VmHWM start again from what is resident now.
void resetResidentPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

// What is resident, by kind of mapping, in kB.
struct Resident {
  long total = 0, libraries = 0, heap = 0, anonymous = 0, shared = 0, otherFiles = 0;
  size_t mallocInUse = 0, mallocFree = 0;  // bytes, from malloc's own count
};

Resident residentNow() {
  Resident r;
  std::ifstream in("/proc/self/smaps");
  std::string line, name;
  while (std::getline(in, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16) {
      // A mapping's head: "start-end perms offset dev inode   name".
      std::istringstream head(line);
      std::string range, perms, offset, dev, inode;
      head >> range >> perms >> offset >> dev >> inode;
      name.clear();
      std::getline(head >> std::ws, name);
      continue;
    }
    if (line.compare(0, 4, "Rss:") != 0) continue;
    long kb = std::atol(line.c_str() + 4);
    r.total += kb;
    if (name.empty()) r.anonymous += kb;
    else if (name == "[heap]") r.heap += kb;
    else if (name.find(".so") != std::string::npos) r.libraries += kb;
    else if (name.compare(0, 5, "/SYSV") == 0 || name.compare(0, 8, "/dev/shm") == 0 || name.find("(deleted)") != std::string::npos)
      r.shared += kb;
    else r.otherFiles += kb;
  }
  struct mallinfo2 m = mallinfo2();
  r.mallocInUse = m.uordblks + m.hblkhd;
  r.mallocFree = m.fordblks;
  return r;
}

double mb(long kb) { return double(kb) / 1024.0; }
double mb(size_t bytes) { return double(bytes) / double(1 << 20); }

struct WindowGame;
// Called after every pass of a benchmarked game, when set.
std::function<void(WindowGame&)> gAfterPass;

struct WindowGame {
  Renderer renderer{contentDir() / "art"};
  GameWindow window{renderer};
  SdlMixerAudio audio;
  RecordingLinks links;
  RecordingSaver saver;
  RecordingExit exit;
  RendererPainter painter{renderer};
  CurlHttpClient http;
  ScriptedAdClient ads;
  PictureDecoder pictures;
  MemoryAlbum album;
  std::unique_ptr<Game> game;
  bool ok = false;

  WindowGame(int w, int h) {
    render::keepRastersInOwnMappings();  // as the game binary does
    GameWindow::Options o;
    o.width = w;
    o.height = h;
    o.resizable = false;
    o.vsync = false;
    if (!window.open(o)) {
      std::fprintf(stderr, "no window: %s\n", window.error().c_str());
      return;
    }
    loadSounds(audio);
    window.loop().addBetweenFrames([this] { audio.pump(); });  // as the game binary does
    window.setIdleWork([this] { return painter.prepareNext(); });
    newGame();
    ok = true;
  }
  void newGame() {
    game = std::make_unique<Game>(gameStations(), Devices{audio, links, saver, exit, painter, http, ads, pictures, album},
                                  Settings{}, 7);
    loadContent(game->library);
    game->root.setArtPreparer(&window);
    game->root.launch();
    // Presses are timed to the screens they open, not the gate's progress screen before them.
    game->root.promo().gate.loading_time = 0.0;
    warmOverlays(renderer, game->root, window.pixelWidth(), window.pixelHeight());
  }
  Stage& stage() { return game->stage; }
  void pass() {
    const RenderStats before = renderer.stats();
    const size_t cachedBefore = renderer.cachedBytes();
    const double start = wallMs();
    window.pass(stage(), kFrameMs);
    lastPass.ms = wallMs() - start;
    const RenderStats& after = renderer.stats();
    lastPass.made = after.drawingsRasterised + after.textsRasterised + after.rastersFiltered -
                    before.drawingsRasterised - before.textsRasterised - before.rastersFiltered;
    lastPass.cacheGrowth = double(renderer.cachedBytes()) - double(cachedBefore);
    lastPass.rects = window.lastSent().size();
    lastPass.sentPixels = 0;
    for (const PixelRect& r : window.lastSent()) lastPass.sentPixels += size_t(r.width) * size_t(r.height);
    lastPass.times = window.lastPassTimes();
    ++passesSincePress;
    if (gAfterPass) gAfterPass(*this);
  }
  // What the last pass did: its wall time, the rasters it made (drawings, texts, filtered), how
  // the cache's bytes changed, the rectangles it sent and their pixels, and where its time went.
  struct PassDone {
    double ms = 0;
    size_t made = 0;
    double cacheGrowth = 0;
    size_t rects = 0, sentPixels = 0;
    GameWindow::PassTimes times;
  } lastPass;
  // The press the passes follow (its path), and how many passes since it.
  std::string lastPress = "launch";
  int passesSincePress = 0;
  int screen() const { return game->root.clip().currentFrame(); }
  void passes(int n) {
    for (int i = 0; i < n; ++i) pass();
  }
  // The clips' own frames run at 30 a second, two passes of the window's loop each.
  void clipFrames(int n) { passes(2 * n + 1); }
  Point centreOf(const char* path) {
    Clip* c = game->root.find(path);
    return c ? c->stageBounds().centre() : Point{-1, -1};
  }
  // A press on `path` (after the pointer rolled over it and a frame showed that), timed from the
  // press to the end of the first frame drawn after it. Negative when there is no such element.
  double press(const char* path) {
    Point p = centreOf(path);
    if (p.x < 0) return -1;
    stage().pointerMove(p);
    pass();
    lastPress = path;
    passesSincePress = 0;
    const RenderStats before = renderer.stats();
    double start = wallMs();
    stage().pointerDown(p);
    stage().pointerUp(p);
    pass();
    double ms = wallMs() - start;
    const RenderStats& after = renderer.stats();
    lastMade = after.drawingsRasterised + after.textsRasterised - before.drawingsRasterised - before.textsRasterised;
    lastHits = after.cacheHits - before.cacheHits;
    return ms;
  }
  // The rasters the last press's frame made and found cached.
  size_t lastMade = 0, lastHits = 0;
  void rub(const char* path, int moves) {
    Point p = centreOf(path);
    for (int i = 0; i < moves; ++i) {
      stage().pointerMove({p.x + i % 2, p.y});
      if (i % 8 == 0) pass();
    }
  }
  void washHair() {
    using namespace washing;
    clipFrames(kIntroEnd);
    press(kBottle);
    passes(6);
    press(kHeadZone);
    clipFrames(kPourEnd);
    rub(kLatherProgress, kProgressEnd);
    press(kShowerHead);
    clipFrames(kRinseEnd);
    press(kTowel);
    passes(6);
    rub(kTowelProgress, kProgressEnd);
    passes(6);
  }
  // From launch through the wash to the styling screen, its first visit done.
  void playToStyling() {
    passes(300);
    press("playBut");
    passes(30);
    press("goBut");
    washHair();
    press("nextBut");
    firstStylingVisit();
  }
  void firstStylingVisit() {
    passes(60);  // the wipe
    press("icons0_mc");
    passes(6);
    rub("mainmodelMC_mc/hairMC_mc/hitMc", 119);
    press("icons4_mc");
    passes(6);
    Point p = centreOf("mainmodelMC_mc/hairMC_mc/hitMc");
    stage().pointerMove(p);
    stage().pointerUp(p);
    clipFrames(125);
  }
};

// The presses of one playthrough, each with what is done on its screen before the next press.
struct Step {
  const char* press;
  std::function<void(WindowGame&)> after;
};

std::vector<Step> playthrough() {
  auto settle = [](WindowGame& g) { g.passes(60); };
  return {
      {"playBut", settle},
      {"goBut", [](WindowGame& g) { g.washHair(); }},
      {"nextBut", [](WindowGame& g) { g.firstStylingVisit(); }},
      {"nextBut1", settle},
      {"makeoverpanel1/arr2", settle},
      {"makeoverpanel1/arr2", settle},
      {"makeoverpanel1/arr2", settle},
      {"makeoverpanel1/arr2", settle},
      {"finishBut", settle},
      {"ratePrompt/laterBtn", settle},  // the rate prompt came 500 ms after the end screen
      {"saveBut", settle},
      {"replayBut", settle},
  };
}

void latency(int w, int h) {
  WindowGame g(w, h);
  if (!g.ok) return;
  // The first frames, while the overlays that may open later are rasterised out of sight.
  std::vector<double> first;
  for (int i = 0; i < 10; ++i) {
    double start = wallMs();
    g.pass();
    first.push_back(wallMs() - start);
  }
  std::printf("latency %dx%d first_frame %.1f ms, slowest of the next nine %.1f ms\n", w, h, first[0],
              *std::max_element(first.begin() + 1, first.end()));
  g.passes(300);  // past the intro logo
  for (int round = 1; round <= 2; ++round) {
    std::vector<double> all;
    for (const Step& s : playthrough()) {
      double ms = g.press(s.press);
      if (ms >= 0) {
        all.push_back(ms);
        std::printf("latency %dx%d round%d %-20s %.1f ms (rasters made %zu, found cached %zu)\n", w, h, round,
                    s.press, ms, g.lastMade, g.lastHits);
      }
      else
        std::printf("latency %dx%d round%d %-20s not found\n", w, h, round, s.press);
      s.after(g);
    }
    std::printf("latency %dx%d round%d worst_ms: %.1f\n", w, h, round, maxOf(all));
    g.passes(300);
  }
}

// The colour screen's way in and out, which the playthrough above passes by: from the styling
// screen after its first visit to colour, a swatch, back to styling, to colour again, on to
// make-up and back from make-up to styling.
void colourLatency(int w, int h) {
  WindowGame g(w, h);
  if (!g.ok) return;
  g.playToStyling();
  g.passes(60);
  std::vector<double> all;
  for (const char* press : {"colourBut", "coloropt3_mc", "backBut", "colourBut", "nextBut1", "backBut11"}) {
    double ms = g.press(press);
    if (ms >= 0) {
      all.push_back(ms);
      std::printf("latency %dx%d colour %-20s %.1f ms (rasters made %zu, found cached %zu)\n", w, h, press, ms,
                  g.lastMade, g.lastHits);
    } else {
      std::printf("latency %dx%d colour %-20s not found\n", w, h, press);
    }
    g.passes(300);  // the wipe, and the colour screen's figure settling
  }
  std::printf("latency %dx%d colour worst_ms: %.1f\n", w, h, maxOf(all));
}

// ---------------------------------------------------------------------------------------------
// Frames

struct FrameFigures {
  double wall, cpu, worst;
};

FrameFigures timeFrames(int count, const std::function<void(int)>& frame) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < count; ++i) {
    double w0 = wallMs(), c0 = cpuMs();
    frame(i);
    wall.push_back(wallMs() - w0);
    cpu.push_back(cpuMs() - c0);
  }
  return {median(wall), median(cpu), maxOf(wall)};
}

void printFrames(const char* what, int w, int h, FrameFigures f) {
  std::printf("frame %dx%d %-22s median %.3f ms, cpu %.3f ms, slowest %.2f ms\n", w, h, what, f.wall, f.cpu,
              f.worst);
}

void frames(int w, int h) {
  WindowGame g(w, h);
  if (!g.ok) return;
  g.playToStyling();
  g.passes(120);
  constexpr int kFrames = 600;

  // The bare window: the whole window shown with nothing composed, then a whole frame copied in
  // and shown; through the window's surface when the loop draws into it, else through its
  // renderer and a texture.
  const int pw = g.window.pixelWidth(), ph = g.window.pixelHeight();
  std::vector<uint32_t> pixels(size_t(pw) * ph, 0xFFFFFFFF);
  FrameFigures bare, upload;
  if (g.window.drawsIntoWindowSurface()) {
    SDL_Window* win = g.window.sdlWindow();
    SDL_Surface* surface = SDL_GetWindowSurface(win);
    bare = timeFrames(kFrames, [&](int) { SDL_UpdateWindowSurface(win); });
    upload = timeFrames(kFrames, [&](int) {
      for (int y = 0; y < ph; ++y)
        std::memcpy(static_cast<char*>(surface->pixels) + size_t(y) * surface->pitch, &pixels[size_t(y) * pw],
                    size_t(pw) * 4);
      SDL_UpdateWindowSurface(win);
    });
    g.window.redrawAll();
  } else {
    SDL_Renderer* sdl = SDL_GetRenderer(g.window.sdlWindow());
    SDL_Texture* tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, pw, ph);
    bare = timeFrames(kFrames, [&](int) {
      SDL_RenderClear(sdl);
      SDL_RenderPresent(sdl);
    });
    upload = timeFrames(kFrames, [&](int) {
      SDL_UpdateTexture(tex, nullptr, pixels.data(), pw * 4);
      SDL_RenderClear(sdl);
      SDL_RenderCopy(sdl, tex, nullptr, nullptr);
      SDL_RenderPresent(sdl);
    });
    SDL_DestroyTexture(tex);
  }
  g.pass();  // the whole frame again after the bare ones

  // The window's loop with nothing moving.
  auto idle = timeFrames(kFrames, [&](int) { g.pass(); });

  // A styling tool taken from the tray and dragged to and fro over the hair.
  Point hair = g.centreOf("mainmodelMC_mc/hairMC_mc/hitMc");
  g.press("icons1_mc");
  auto busy = timeFrames(kFrames, [&](int i) {
    double phase = (i % 120) / 120.0;
    double dx = (phase < 0.5 ? phase : 1 - phase) * 240 - 60;
    g.stage().pointerMove({hair.x + dx, hair.y + 30 * ((i / 7) % 2)});
    g.pass();
  });

  printFrames("bare_present", w, h, bare);
  printFrames("upload_and_present", w, h, upload);
  printFrames("styling_idle", w, h, idle);
  printFrames("styling_tool_dragging", w, h, busy);
  std::printf("frame %dx%d idle/bare %.2f x, dragging/bare %.2f x\n", w, h, idle.wall / bare.wall,
              busy.wall / bare.wall);
}

// ---------------------------------------------------------------------------------------------
// Every pass of a playthrough

const char* screenName(int frame) {
  static const char* const names[] = {"?", "title", "instructions", "washing", "styling", "colour", "make-up", "end"};
  return frame >= 1 && frame <= 7 ? names[frame] : "?";
}

// One pass of the window's loop as a playthrough made it, and where it came.
struct PassNoted {
  WindowGame::PassDone done;
  int round = 0;         // 0 for the start-up, then 1 and 2 (after Replay)
  const char* step = "";  // the playthrough's step (its press), or the start-up
  std::string press;     // the last press before it, within the step too
  int after = 0;         // passes since that press
  int screen = 0;        // the root's frame
  long index = 0;        // passes since the window opened
};

void printPass(const char* what, int w, int h, const PassNoted& p) {
  const WindowGame::PassDone& d = p.done;
  std::printf("passes %dx%d %s %6.1f ms  #%ld round%d %s > %s +%d (%s): advance %.1f, draw %.1f, after it %.1f; "
              "rasters made %zu, cache %+.1f MB, sent %zu rects %.2f MB\n",
              w, h, what, d.ms, p.index, p.round, p.step, p.press.c_str(), p.after, screenName(p.screen),
              d.times.advance, d.times.draw, d.times.slice, d.made, d.cacheGrowth / double(1 << 20), d.rects,
              mb(d.sentPixels * 4));
}

// The start-up and two playthroughs with Replay, as the latency part plays them, every pass timed.
// Prints the slowest, how many passed 16.7 ms and where each of those came; with
// PLUM_PASSES_FILE set, every pass goes to that file too, a tab-separated line each.
void everyPass(int w, int h) {
  std::vector<PassNoted> noted;
  int round = 0;
  const char* step = "start-up";
  gAfterPass = [&](WindowGame& g) {
    noted.push_back({g.lastPass, round, step, g.lastPress, g.passesSincePress, g.screen(), long(noted.size())});
  };
  {
    WindowGame g(w, h);
    if (g.ok) {
      g.passes(310);  // the intro and its logo's pop, the title coming in
      for (round = 1; round <= 2; ++round) {
        for (const Step& s : playthrough()) {
          step = s.press;
          g.press(s.press);
          s.after(g);
        }
        step = "the title again";
        g.passes(300);
      }
    }
  }
  gAfterPass = nullptr;
  if (noted.empty()) return;
  std::vector<double> ms;
  for (const PassNoted& p : noted) ms.push_back(p.done.ms);
  for (int r = 0; r <= 2; ++r) {
    double slowest = 0;
    int over = 0, count = 0;
    for (const PassNoted& p : noted)
      if (p.round == r) {
        ++count;
        slowest = std::max(slowest, p.done.ms);
        over += p.done.ms > kFrameMs;
      }
    std::printf("passes %dx%d %s: %d passes, slowest %.1f ms, over 16.7 ms %d\n", w, h,
                r == 0 ? "start-up" : r == 1 ? "round1" : "round2", count, slowest, over);
  }
  const long over = std::count_if(ms.begin(), ms.end(), [](double m) { return m > kFrameMs; });
  std::printf("passes %dx%d all: %zu passes, median %.2f ms, slowest_ms: %.1f, over_16.7ms: %ld, over 8 ms %ld\n", w, h,
              ms.size(), median(ms), maxOf(ms), over, long(std::count_if(ms.begin(), ms.end(), [](double m) { return m > 8; })));
  for (const PassNoted& p : noted)
    if (p.done.ms > kFrameMs) printPass("over", w, h, p);
  // The slowest of the rest, for what comes nearest.
  std::vector<const PassNoted*> rest;
  for (const PassNoted& p : noted)
    if (p.done.ms <= kFrameMs) rest.push_back(&p);
  std::sort(rest.begin(), rest.end(), [](const PassNoted* a, const PassNoted* b) { return a->done.ms > b->done.ms; });
  for (size_t i = 0; i < rest.size() && i < 8; ++i) printPass("near", w, h, *rest[i]);
  if (const char* file = std::getenv("PLUM_PASSES_FILE")) {
    std::ofstream out(std::string(file) + "." + std::to_string(w) + "x" + std::to_string(h) + ".tsv");
    out << "index\tround\tstep\tpress\tafter\tscreen\tms\tadvance\tdraw\tafter_draw\tmade\tcache_bytes\trects\tpixels\n";
    for (const PassNoted& p : noted)
      out << p.index << '\t' << p.round << '\t' << p.step << '\t' << p.press << '\t' << p.after << '\t'
          << screenName(p.screen) << '\t' << p.done.ms << '\t' << p.done.times.advance << '\t' << p.done.times.draw
          << '\t' << p.done.times.slice << '\t' << p.done.made << '\t' << p.done.cacheGrowth << '\t' << p.done.rects
          << '\t' << p.done.sentPixels << '\n';
  }
}

// The styling tool dragged over the hair against a bare send of the same rectangles and a bare
// send of the whole window, turn about frame by frame: the dragging pass, then the window's
// surface sent with the rectangles that pass sent, then sent whole. The ratio is of the medians.
void dragTurnAbout(int w, int h) {
  WindowGame g(w, h);
  if (!g.ok) return;
  if (!g.window.drawsIntoWindowSurface()) {
    std::printf("drag %dx%d no window surface: the turn-about needs one\n", w, h);
    return;
  }
  g.playToStyling();
  g.passes(120);
  Point hair = g.centreOf("mainmodelMC_mc/hairMC_mc/hitMc");
  g.press("icons1_mc");
  g.passes(30);
  SDL_Window* win = g.window.sdlWindow();
  std::vector<double> pass, bare, whole, passCpu, bareCpu, ratio;
  std::vector<SDL_Rect> rects;
  size_t sentPixels = 0;
  constexpr int kFrames = 900;
  for (int i = 0; i < kFrames; ++i) {
    double phase = (i % 120) / 120.0;
    double dx = (phase < 0.5 ? phase : 1 - phase) * 240 - 60;
    g.stage().pointerMove({hair.x + dx, hair.y + 30 * ((i / 7) % 2)});
    double w0 = wallMs(), c0 = cpuMs();
    g.pass();
    pass.push_back(wallMs() - w0);
    passCpu.push_back(cpuMs() - c0);
    rects.clear();
    for (const PixelRect& r : g.window.lastSent()) {
      rects.push_back({r.x, r.y, r.width, r.height});
      sentPixels += size_t(r.width) * size_t(r.height);
    }
    w0 = wallMs();
    c0 = cpuMs();
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(win, rects.data(), int(rects.size()));
    bare.push_back(wallMs() - w0);
    bareCpu.push_back(cpuMs() - c0);
    ratio.push_back(bare.back() > 0 ? pass.back() / bare.back() : 0);
    w0 = wallMs();
    SDL_UpdateWindowSurface(win);
    whole.push_back(wallMs() - w0);
  }
  const double p = median(pass), b = median(bare), a = median(whole);
  std::printf("drag %dx%d turn about, %d frames: dragging pass median %.3f ms (cpu %.3f, slowest %.2f), bare send "
              "of its rectangles %.3f ms (cpu %.3f), bare whole-window send %.3f ms; %.2f MB sent a frame\n",
              w, h, kFrames, p, median(passCpu), maxOf(pass), b, median(bareCpu), a, mb(sentPixels * 4 / kFrames));
  std::printf("drag %dx%d dragging/bare_same_rects: %.2f x (median of the frames' own ratios %.2f x), "
              "dragging/bare_whole_window: %.2f x\n",
              w, h, b > 0 ? p / b : 0, median(ratio), a > 0 ? p / a : 0);
}

// ---------------------------------------------------------------------------------------------
// Memory

void memoryChild(int w, int h) {
  // The fullest pass: what was resident after it, and what held it.
  long fullest = 0;
  Resident atFullest;
  size_t cacheAtFullest = 0;
  std::vector<Renderer::CachedRaster> heldAtFullest;
  // And the step of the playthrough during which the resident peak was reached.
  long peak = 0;
  std::string step, peakIn;
  render::RasterMappings mappingsAtFullest;
  gAfterPass = [&](WindowGame& g) {
    if (long hwm = statusKb("VmHWM"); hwm > peak) {
      peak = hwm;
      peakIn = step;
    }
    long rss = statusKb("VmRSS");
    if (rss <= fullest) return;
    fullest = rss;
    atFullest = residentNow();
    mappingsAtFullest = render::rasterMappings();
    cacheAtFullest = g.renderer.cachedBytes();
    heldAtFullest = g.renderer.cacheContents();
  };
  WindowGame g(w, h);
  if (!g.ok) std::exit(1);
  g.passes(300);
  for (int round = 0; round < 2; ++round) {
    for (const Step& s : playthrough()) {
      step = "playthrough " + std::to_string(round + 1) + ", " + s.press;
      g.press(s.press);
      s.after(g);
      // What the cache holds once each screen has settled, and how much of it waits for a screen to come.
      if (round == 0)
        std::printf("memory %dx%d cache after %-20s %.1f MB, ahead %.1f MB\n", w, h, s.press,
                    mb(g.renderer.cachedBytes()), mb(g.renderer.cachedBytesAhead()));
    }
    g.passes(300);
  }
  gAfterPass = nullptr;
  std::printf("memory %dx%d cached_mb %.1f, drawings rasterised %zu, parsed %zu\n", w, h,
              double(g.renderer.cachedBytes()) / (1 << 20), g.renderer.stats().drawingsRasterised,
              g.renderer.stats().drawingsParsed);
  const Resident& r = atFullest;
  std::printf("memory %dx%d fullest_pass_mb %.1f: libraries %.1f, heap mapping %.1f, anonymous %.1f, "
              "shared (window pixels) %.1f, other files %.1f; malloc in use %.1f (raster cache %.1f), "
              "malloc free %.1f; peak within a pass %.1f\n",
              w, h, mb(r.total), mb(r.libraries), mb(r.heap), mb(r.anonymous), mb(r.shared), mb(r.otherFiles),
              mb(r.mallocInUse), mb(cacheAtFullest), mb(r.mallocFree), mb(statusKb("VmHWM")));
  std::printf("memory %dx%d fullest pass: rasters' own mappings %.1f MB held, %.1f MB let go and waiting; "
              "the peak came in %s\n",
              w, h, mb(mappingsAtFullest.held), mb(mappingsAtFullest.waiting), peakIn.empty() ? "start-up" : peakIn.c_str());
  // The largest rasters then: what a cut of the cache would have to take.
  for (size_t i = 0; i < heldAtFullest.size() && i < 12; ++i) {
    const Renderer::CachedRaster& c = heldAtFullest[i];
    std::printf("memory %dx%d held %5.1f MB %s%s at %.2f x %.2f, %d x %d", w, h, mb(c.bytes), c.what.c_str(),
                c.ahead ? " (ahead)" : "", c.scaleX, c.scaleY, c.width, c.height);
    std::printf("\n");
  }
  std::fflush(stdout);
}

void memory(const std::string& self, int w, int h) {
  pid_t child = fork();
  if (child == 0) {
    std::string ws = std::to_string(w), hs = std::to_string(h);
    execl(self.c_str(), self.c_str(), "memory-child", ws.c_str(), hs.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  std::printf("memory %dx%d playthrough_twice_peak_rss_mb: %.1f%s\n", w, h, double(usage.ru_maxrss) / 1024.0,
              WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : " (the run failed)");
}

// ---------------------------------------------------------------------------------------------
// Drawings

void drawings(int w, int h) {
  render::keepRastersInOwnMappings();  // as the game binary does
  Library library;
  loadContent(library);
  render::ArtRasteriser arts(contentDir() / "art");
  const double sx = w / 800.0, sy = h / 600.0;
  struct Made {
    const Art* art;
    long overKb;   // resident peak while it was made, over what was resident before and its raster
    size_t bytes;  // the raster it left
  };
  std::vector<Made> made;
  double parseMs = 0;  // the first rasterising of each over the second: reading and parsing
  for (const Art& art : library.arts()) {
    double start = wallMs();
    arts.rasterise(art, sx, sy);  // parsed once, outside the figure
    double parsedAndMade = wallMs() - start;
    malloc_trim(0);
    resetResidentPeak();
    long before = statusKb("VmRSS");
    start = wallMs();
    render::Raster r = arts.rasterise(art, sx, sy);
    parseMs += std::max(0.0, parsedAndMade - (wallMs() - start));
    long over = statusKb("VmHWM") - before - long(r.bytes / 1024);
    made.push_back({&art, std::max(0L, over), r.bytes});
  }
  std::sort(made.begin(), made.end(), [](const Made& a, const Made& b) { return a.overKb > b.overKb; });
  std::printf("drawings %dx%d made %zu, the largest peaks over their raster:\n", w, h, made.size());
  for (size_t i = 0; i < made.size() && i < 12; ++i)
    std::printf("drawings %dx%d   %6.1f MB over a %5.1f MB raster  %s\n", w, h, mb(made[i].overKb),
                mb(made[i].bytes), made[i].art->src.c_str());
  std::printf("drawings %dx%d parsing_all_ms: %.1f\n", w, h, parseMs);
  std::printf("drawings %dx%d largest_peak_over_raster_mb: %.1f\n", w, h, made.empty() ? 0.0 : mb(made[0].overKb));
}

}  // namespace
}  // namespace plum

int main(int argc, char** argv) {
  using namespace plum;
  std::string self = "/proc/self/exe";
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) self.assign(path, size_t(n));
  std::string_view part = argc > 1 ? argv[1] : "all";
  if (part == "memory-child" && argc == 4) {
    memoryChild(std::atoi(argv[2]), std::atoi(argv[3]));
    return 0;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{800, 600}, {1920, 1080}};
  // `startup BINARY` times another build of the game, to compare two builds turn about.
  if (part == "all" || part == "startup") startup(part == "startup" && argc > 2 ? argv[2] : PLUM_GAME_BINARY);
  if (part == "all" || part == "latency")
    for (Size s : sizes) {
      latency(s.w, s.h);
      colourLatency(s.w, s.h);
    }
  if (part == "all" || part == "frames")
    for (Size s : sizes) frames(s.w, s.h);
  if (part == "all" || part == "passes")
    for (Size s : sizes) everyPass(s.w, s.h);
  if (part == "all" || part == "drag")
    for (Size s : sizes) dragTurnAbout(s.w, s.h);
  if (part == "all" || part == "memory")
    for (Size s : sizes) memory(self, s.w, s.h);
  if (part == "all" || part == "drawings")
    for (Size s : sizes) drawings(s.w, s.h);
  return 0;
}
