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

#include "window_game.h"

namespace plum::windowbench {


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

}  // namespace plum::windowbench

int main(int argc, char** argv) {
  using namespace plum::windowbench;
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
