// The window benchmark's `passes` and `drag` parts: every pass of a playthrough timed, and the
// dragging frame turn about against bare sends (see window_bench.cpp).

#include "window_game.h"

namespace plum::windowbench {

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

}  // namespace plum::windowbench
