#include "HouseAdWindow.h"

#include <SDL.h>

#include <algorithm>

namespace plum {

namespace {

double nowMs() { return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency()); }

// Where a pointer event points, in stage units; false for events that are not the pointer's.
bool pointerOf(const SDL_Event& e, SDL_Window* window, Point& p) {
  int w = 1, h = 1;
  SDL_GetWindowSize(window, &w, &h);
  auto fromWindow = [&](int x, int y) {
    p = {double(x) * Stage::kWidth / std::max(w, 1), double(y) * Stage::kHeight / std::max(h, 1)};
    return true;
  };
  switch (e.type) {
    case SDL_MOUSEMOTION: return e.motion.which != SDL_TOUCH_MOUSEID && fromWindow(e.motion.x, e.motion.y);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.which != SDL_TOUCH_MOUSEID && fromWindow(e.button.x, e.button.y);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      p = {double(e.tfinger.x) * Stage::kWidth, double(e.tfinger.y) * Stage::kHeight};
      return true;
    default: return false;
  }
}

// Pixels per ad-network point (1/160 inch): the window's pixels per point, times what the
// display says of its dots per inch (taken as 160 when it says nothing).
double density(GameWindow& window) {
  int w = 1, h = 1;
  SDL_GetWindowSize(window.sdlWindow(), &w, &h);
  double perPoint = double(std::max(window.pixelHeight(), 1)) / std::max(h, 1);
  float ddpi = 0, hdpi = 0, vdpi = 0;
  int display = SDL_GetWindowDisplayIndex(window.sdlWindow());
  if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) != 0 || vdpi <= 0) vdpi = 160;
  return perPoint * vdpi / 160;
}

bool isBackKey(const SDL_Event& e) {
  return e.type == SDL_KEYDOWN && !e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK);
}

}  // namespace

void runWithHouseAds(GameWindow& window, Stage& game, HouseAdClient& ads, const std::function<void()>& betweenFrames) {
  if (!window.isOpen() || !game.root()) return;
  // One display root over both: the game's root (whose own position and scale are the squeeze)
  // and the ad layer above it.
  Stage display;
  auto top = std::make_shared<Clip>(game.root()->library(), nullptr);
  std::shared_ptr<Clip> gameRoot = game.rootPtr();
  top->addChild(gameRoot);
  if (ads.stage().rootPtr()) top->addChild(ads.stage().rootPtr());
  display.setRoot(top);

  int cursorShown = -1;
  double last = nowMs();
  bool open = true;
  while (open) {
    double start = nowMs();
    double elapsed = std::clamp(start - last, 0.0, GameWindow::kMaxStepMs);
    last = start;
    SDL_Event e;
    while (open && SDL_PollEvent(&e)) {
      Point p;
      if (isBackKey(e) && ads.interstitialShowing()) {
        ads.closeInterstitial();
        continue;
      }
      Stage& to = pointerOf(e, window.sdlWindow(), p) && ads.takesPointer(p) ? ads.stage() : game;
      open = window.handleEvent(e, to);
    }
    if (!open) break;
    if (betweenFrames) betweenFrames();
    ads.setScreen({window.pixelWidth(), window.pixelHeight()}, density(window));
    // The ads' own time first, so that what arrives now (a banner) reaches the game before the
    // frame is drawn, and the game can hide it before it is ever seen.
    ads.advance(elapsed);
    ads.deliverEvents();
    game.advance(elapsed);
    int shown = game.cursorShown() || ads.interstitialShowing() ? SDL_ENABLE : SDL_DISABLE;
    if (shown != cursorShown) {
      SDL_ShowCursor(shown);
      cursorShown = shown;
    }
    window.draw(display);
    if (!window.pacedByVsync()) {
      double left = GameWindow::kFallbackFrameMs - (nowMs() - start);
      if (left > 1) SDL_Delay(Uint32(left));
    }
  }
  // The game's root goes back to being a root of its own.
  top->removeChild(gameRoot.get());
}

}  // namespace plum
