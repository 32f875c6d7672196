#include "Window.h"

#include <algorithm>
#include <utility>
#include <cstdlib>

#include "platform/render/RasterMemory.h"

namespace plum {

namespace {
// A present that returns this quickly, many times in a row, did not wait for the display.
constexpr double kQuickPresentMs = 1.0;
constexpr int kQuickPresentsBeforeSleeping = 30;
// A pass that took less than this leaves time for a slice of queued preparation.
constexpr double kPrepareWithinMs = GameWindow::kFallbackFrameMs / 2;

// Whether to compose into the window's own pixels: unless the environment asks SDL for a
// renderer other than its software one.
bool surfaceWanted() {
  const char* driver = SDL_getenv("SDL_RENDER_DRIVER");
  return !driver || !*driver || SDL_strcasecmp(driver, "software") == 0;
}

double nowMs() {
  return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

bool isBackKey(const SDL_Event& e) {
  return e.type == SDL_KEYDOWN && !e.key.repeat &&
         (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK);
}

// Whether the window's surface is as large as its pixels: on a high-density screen it is the size
// of the window in points, and a renderer draws every pixel instead.
bool surfaceHasEveryPixel(SDL_Window* window) {
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GetWindowSizeInPixels(window, &pw, &ph);
  return pw <= w && ph <= h;
}

// Starts SDL's video. On X11 that opens an input method, which reads the locale's whole table
// of compose sequences (thousands of lines, a good part of start-up) although the game takes no
// typed text: keys are only the Back key. Unless the environment names a table of its own, the
// input method is given an empty one for the opening, and the environment is left as it was, so
// that nothing the game opens later inherits it. (Other threads may be reading the environment
// by now, fontconfig's and the sound worker's. The game changes its environment nowhere else, so
// this is the C library's first addition, which copies the list and frees none; the removal
// shifts the list in place. A reader never meets freed memory. A second addition would grow the
// copied list and free the old one under such a reader, so only the process's first start of
// video does it: a window opened again later, as tests do, reads the table.)
bool startVideo() {
  static bool firstStart = true;
  const bool leaveAlone = !std::exchange(firstStart, false) || SDL_getenv("XCOMPOSEFILE") != nullptr;
  if (!leaveAlone) setenv("XCOMPOSEFILE", "/dev/null", 1);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (!leaveAlone) unsetenv("XCOMPOSEFILE");
  return started;
}

}  // namespace

GameWindow::GameWindow(Renderer& renderer, std::function<double()> clock)
    : renderer_(renderer), loop_(clock ? std::move(clock) : std::function<double()>(nowMs)) {
  // The loop knows when a pass has time over and prepares queued art then itself.
  renderer_.setPrepareWhileRendering(false);
}

GameWindow::~GameWindow() { close(); }

void GameWindow::close() {
  if (frame_) cairo_surface_destroy(frame_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  frame_ = nullptr;
  surface_ = nullptr;  // the window's own, gone with it
  surfacePixels_ = nullptr;
  pixelW_ = pixelH_ = 0;
  texture_ = nullptr;
  sdlRenderer_ = nullptr;
  window_ = nullptr;
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  sdlStarted_ = false;
}

bool GameWindow::open() { return open(Options{}); }

bool GameWindow::open(const Options& o) {
  if (window_) return true;
  error_.clear();
  closed_ = false;
  // Every frame is composed on the CPU, so the window only needs its pixels shown. SDL's own
  // software path does that through shared memory without loading a GL driver, which on a machine
  // without a GPU (a software rasteriser) costs more memory than the whole game. The environment
  // can still ask for another renderer (SDL_RENDER_DRIVER=opengl).
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (!startVideo()) {
    error_ = std::string("SDL cannot start video: ") + SDL_GetError();
    return false;
  }
  sdlStarted_ = true;
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(o.width, 1), std::max(o.height, 1), flags);
  if (!window_) {
    error_ = std::string("SDL cannot open a window: ") + SDL_GetError();
    close();
    return false;
  }
  if (o.windowSurface && surfaceWanted() && surfaceHasEveryPixel(window_) && fitToSurface()) {
    vsync_ = false;  // a window surface is shown at once: the loop paces itself
    return true;
  }
  Uint32 rflags = o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  sdlRenderer_ = SDL_CreateRenderer(window_, -1, rflags);
  if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdlRenderer_) {
    error_ = std::string("SDL cannot draw into the window: ") + SDL_GetError();
    close();
    return false;
  }
  SDL_RendererInfo info{};
  vsync_ = o.vsync && SDL_GetRendererInfo(sdlRenderer_, &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC);
  quickPresents_ = 0;
  if (!fitToOutput()) {
    close();
    return false;
  }
  return true;
}

bool GameWindow::fitToSurface() {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  // cairo's RGB24 is 0x00RRGGBB in native byte order: the window's pixels must be 32-bit words
  // with red, green and blue in the same places (what the top byte holds is not shown).
  if (!s || !s->pixels || s->w < 1 || s->h < 1 || s->format->BytesPerPixel != 4 ||
      s->format->Rmask != 0xFF0000u || s->format->Gmask != 0xFF00u || s->format->Bmask != 0xFFu)
    return false;
  if (s == surface_ && s->pixels == surfacePixels_ && s->w == pixelW_ && s->h == pixelH_) return true;
  cairo_surface_t* frame =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(s->pixels), CAIRO_FORMAT_RGB24, s->w, s->h, s->pitch);
  if (cairo_surface_status(frame) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(frame);
    return false;
  }
  if (frame_) cairo_surface_destroy(frame_);
  frame_ = frame;
  surface_ = s;
  surfacePixels_ = s->pixels;
  renderer_.forgetFrame();
  sendAll_ = true;
  setFrameSize(s->w, s->h);
  return true;
}

bool GameWindow::fitToOutput() {
  if (!sdlRenderer_) {
    if (fitToSurface()) return true;
    // A window too small for pixels (minimised) keeps the frame it had until it has them again.
    if (surface_ && SDL_GetWindowSurface(window_) == nullptr) return false;
    error_ = std::string("the window's pixels cannot be drawn: ") + SDL_GetError();
    return false;
  }
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) != 0 || w < 1 || h < 1) {
    // Minimised windows can report nothing; keep the old image until there are pixels again.
    if (texture_) return true;
    SDL_GetWindowSize(window_, &w, &h);
    w = std::max(w, 1);
    h = std::max(h, 1);
  }
  if (texture_ && w == pixelW_ && h == pixelH_) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  if (frame_) cairo_surface_destroy(frame_);
  // RGB888 is 0x00RRGGBB in native byte order, the same layout as cairo's RGB24.
  texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
  // The window's pixels, like a raster, lie out of the heap.
  frame_ = cairo_surface_reference(render::newRasterSurface(CAIRO_FORMAT_RGB24, w, h).get());
  if (!texture_ || cairo_surface_status(frame_) != CAIRO_STATUS_SUCCESS) {
    error_ = std::string("no frame of ") + std::to_string(w) + " x " + std::to_string(h) +
             " pixels: " + SDL_GetError();
    if (frame_) cairo_surface_destroy(frame_);
    frame_ = nullptr;
    pixelW_ = pixelH_ = 0;
    return false;
  }
  renderer_.forgetFrame();
  sendAll_ = true;
  setFrameSize(w, h);
  return true;
}

void GameWindow::setFrameSize(int w, int h) {
  pixelW_ = w;
  pixelH_ = h;
  // Enough rasters for every screen's drawings at this size, and no more: the budget follows the
  // window, so a small window keeps little and a large one does not re-rasterise every frame.
  renderer_.setCacheBudget(std::max<size_t>(kMinCacheBytes, size_t(w) * size_t(h) * 4 * kCachedFrames));
}

bool GameWindow::pointOf(const SDL_Event& e, Point& p) const {
  // Mouse positions are in window points, which differ from pixels on high-density screens.
  auto fromWindow = [&](int x, int y) {
    int w = 1, h = 1;
    SDL_GetWindowSize(window_, &w, &h);
    p = {double(x) * pixelW_ / std::max(w, 1), double(y) * pixelH_ / std::max(h, 1)};
    return true;
  };
  switch (e.type) {
    case SDL_MOUSEMOTION: return e.motion.which != SDL_TOUCH_MOUSEID && fromWindow(e.motion.x, e.motion.y);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.which != SDL_TOUCH_MOUSEID && fromWindow(e.button.x, e.button.y);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      p = {double(e.tfinger.x) * pixelW_, double(e.tfinger.y) * pixelH_};
      return true;
    default: return false;
  }
}

StageFit GameWindow::fit(const Stage& game) const {
  const Clip* root = game.root();
  return fitStage(pixelW_, pixelH_, root ? root->localTransform() : Transform{});
}

double GameWindow::density() const {
  // The window's pixels per point, times what the display says of its dots per inch (taken as
  // 160 when it says nothing).
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  double perPoint = double(std::max(pixelH_, 1)) / std::max(h, 1);
  float ddpi = 0, hdpi = 0, vdpi = 0;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) != 0 || vdpi <= 0) vdpi = 160;
  return perPoint * vdpi / 160;
}

void GameWindow::setActive(Stage& stage, bool active) {
  if (active == active_) return;
  active_ = active;
  stage.setActive(active);
}

bool GameWindow::handleEvent(const SDL_Event& e, Stage& game) {
  if (isBackKey(e)) {
    if (!loop_.overlayTakesBack()) game.keyBack();
    return true;
  }
  // The overlay lies over the whole window, stretched to it, as the device's own ads would; the
  // game's stage is fitted in it, and its points are taken through the same fit it is drawn by.
  Point p;
  bool isPointer = pointOf(e, p);
  Stage* target = &game;
  if (isPointer) {
    const Point overAll = inverse(exactFit(pixelW_, pixelH_)).apply(p);
    target = &loop_.targetFor(overAll, game);
    p = target == &game ? fit(game).toStage(p) : overAll;
  }
  Stage& stage = *target;
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      return false;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closed_ = true; return false;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED: sendAll_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: setActive(stage, false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          sendAll_ = true;
          setActive(stage, true);
          break;
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND: setActive(stage, false); break;
    case SDL_APP_DIDENTERFOREGROUND: setActive(stage, true); break;
    case SDL_MOUSEMOTION:
      if (isPointer) stage.pointerMove(p);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (isPointer && e.button.button == SDL_BUTTON_LEFT)
        e.type == SDL_MOUSEBUTTONDOWN ? stage.pointerDown(p) : stage.pointerUp(p);
      break;
    case SDL_FINGERDOWN:
      if (finger_ < 0) {
        finger_ = e.tfinger.fingerId;
        // A finger arrives where a mouse would have moved first: roll-overs happen, then the press.
        stage.pointerMove(p);
        stage.pointerDown(p);
      }
      break;
    case SDL_FINGERMOTION:
      if (e.tfinger.fingerId == finger_) stage.pointerMove(p);
      break;
    case SDL_FINGERUP:
      if (e.tfinger.fingerId == finger_) {
        finger_ = -1;
        stage.pointerUp(p);
      }
      break;
    default: break;
  }
  return true;
}

void GameWindow::draw(Stage& game) {
  sent_.clear();
  if (!window_ || !fitToOutput()) return;
  const PixelRect all{0, 0, pixelW_, pixelH_};
  // After an expose or a resize the kept pixels may not be the last frame's any more.
  if (sendAll_) renderer_.forgetFrame();
  if (Clip* root = game.root()) {
    OverlayLayer* overlay = loop_.overlay();
    const Clip* over = overlay ? overlay->stage().root() : nullptr;
    sent_ = renderer_.renderFrame(Renderer::screenLayers(*root, over, fit(game)), frame_);
  } else {
    cairo_t* cr = cairo_create(frame_);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(frame_);
    renderer_.forgetFrame();
    sent_ = {all};
  }
  if (sendAll_) sent_ = {all};
  sendAll_ = false;
  if (!sent_.empty()) send(sent_);
}

void GameWindow::send(const std::vector<PixelRect>& rects) {
  if (surface_) {
    std::vector<SDL_Rect> sdlRects;
    for (const PixelRect& r : rects) sdlRects.push_back({r.x, r.y, r.width, r.height});
    SDL_UpdateWindowSurfaceRects(window_, sdlRects.data(), int(sdlRects.size()));
    return;
  }
  const unsigned char* data = cairo_image_surface_get_data(frame_);
  const int stride = cairo_image_surface_get_stride(frame_);
  for (const PixelRect& r : rects) {
    SDL_Rect rect{r.x, r.y, r.width, r.height};
    SDL_UpdateTexture(texture_, &rect, data + size_t(r.y) * stride + size_t(r.x) * 4, stride);
  }
  // The texture covers the whole output, so nothing needs clearing under it.
  SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
  double before = nowMs();
  SDL_RenderPresent(sdlRenderer_);
  if (vsync_) {
    quickPresents_ = nowMs() - before < kQuickPresentMs ? quickPresents_ + 1 : 0;
    if (quickPresents_ >= kQuickPresentsBeforeSleeping) vsync_ = false;  // pace by sleeping instead
  }
}

bool GameWindow::passOver(Stage& game, double elapsedMs) {
  if (!window_ || closed_) return false;
  const double start = loop_.now();
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (!handleEvent(e, game)) return false;
  loop_.setSurface(pixelW_, pixelH_, density());
  loop_.frame(game, std::clamp(elapsedMs, 0.0, kMaxStepMs));
  int shown = loop_.cursorShown(game) ? SDL_ENABLE : SDL_DISABLE;
  if (shown != cursorShown_) {
    SDL_ShowCursor(shown);
    cursorShown_ = shown;
  }
  const double drawStart = loop_.now();
  draw(game);
  const double drawEnd = loop_.now();
  // Art queued for later (overlays, the next screen) is made after the frame is sent, a slice
  // in a pass that left time over.
  if (renderer_.preparesQueued() > 0 && drawEnd - start < kPrepareWithinMs) renderer_.prepareNext();
  else if (idleWork_ && drawEnd - start < kPrepareWithinMs) idleWork_();
  if (loop_.now() - start < kPrepareWithinMs) renderer_.returnScratchMemory();
  passTimes_ = {drawStart - start, drawEnd - drawStart, loop_.now() - drawEnd};
  return !closed_;
}

bool GameWindow::pass(Stage& stage, double elapsedMs) { return passOver(stage, elapsedMs); }

void GameWindow::run(Stage& stage, std::function<bool()> keepRunning) {
  if (!window_) return;
  loop_.restart();
  while (!closed_ && (!keepRunning || keepRunning())) {
    double start = loop_.now();
    if (!passOver(stage, loop_.step())) break;
    if (!vsync_) {
      double left = kFallbackFrameMs - (loop_.now() - start);
      if (left > 1) SDL_Delay(Uint32(left));
    }
  }
}

}  // namespace plum
