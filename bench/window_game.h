#pragma once
// What the window benchmark's parts share: the clocks, the game in a real window, the
// playthrough the parts press through, and the timing of a run of frames.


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

namespace plum::windowbench {


constexpr double kFrameMs = 1000.0 / 60;

inline double clockMs(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
inline double wallMs() { return clockMs(CLOCK_MONOTONIC); }
inline double cpuMs() { return clockMs(CLOCK_PROCESS_CPUTIME_ID); }

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
inline double maxOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// ---------------------------------------------------------------------------------------------
// Start-up

// Exec of `binary` to its first frame shown, in ms, one launch a figure.
std::vector<double> firstFrames(const char* binary, int launches);

// The game's launches and the bare window's, turn about: one of each at a time.
inline void startup(const char* binary) {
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

inline std::vector<double> firstFrames(const char* binary, int launches) {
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
inline long statusKb(std::string_view field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() && line[field.size()] == ':')
      return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

// Makes VmHWM start again from what is resident now.
inline void resetResidentPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

// What is resident, by kind of mapping, in kB.
struct Resident {
  long total = 0, libraries = 0, heap = 0, anonymous = 0, shared = 0, otherFiles = 0;
  size_t mallocInUse = 0, mallocFree = 0;  // bytes, from malloc's own count
};

inline Resident residentNow() {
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

inline double mb(long kb) { return double(kb) / 1024.0; }
inline double mb(size_t bytes) { return double(bytes) / double(1 << 20); }

struct WindowGame;
// Called after every pass of a benchmarked game, when set.
inline std::function<void(WindowGame&)> gAfterPass;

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

inline std::vector<Step> playthrough() {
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

// ---------------------------------------------------------------------------------------------
// Frames

struct FrameFigures {
  double wall, cpu, worst;
};

inline FrameFigures timeFrames(int count, const std::function<void(int)>& frame) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < count; ++i) {
    double w0 = wallMs(), c0 = cpuMs();
    frame(i);
    wall.push_back(wallMs() - w0);
    cpu.push_back(cpuMs() - c0);
  }
  return {median(wall), median(cpu), maxOf(wall)};
}

inline void printFrames(const char* what, int w, int h, FrameFigures f) {
  std::printf("frame %dx%d %-22s median %.3f ms, cpu %.3f ms, slowest %.2f ms\n", w, h, what, f.wall, f.cpu,
              f.worst);
}


/// Every pass of the start-up and of both rounds of the playthrough, timed, and where the slow ones came.
void everyPass(int w, int h);
/// The dragging frame against a bare send of the same rectangles and of the whole window, turn about.
void dragTurnAbout(int w, int h);

}  // namespace plum::windowbench
