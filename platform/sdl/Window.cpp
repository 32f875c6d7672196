#include "Window.h"

#include <algorithm>

namespace plum {

namespace {
// A present that returns this quickly, many times in a row, did not wait for the display.
constexpr double kQuickPresentMs = 1.0;
constexpr int kQuickPresentsBeforeSleeping = 30;

double nowMs() {
  return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency());
}
}  // namespace

GameWindow::GameWindow(Renderer& renderer) : renderer_(renderer) {}

GameWindow::~GameWindow() { close(); }

void GameWindow::close() {
  if (frame_) cairo_surface_destroy(frame_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  frame_ = nullptr;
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
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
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

bool GameWindow::fitToOutput() {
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
  frame_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (!texture_ || cairo_surface_status(frame_) != CAIRO_STATUS_SUCCESS) {
    error_ = std::string("no frame of ") + std::to_string(w) + " x " + std::to_string(h) +
             " pixels: " + SDL_GetError();
    if (frame_) cairo_surface_destroy(frame_);
    frame_ = nullptr;
    pixelW_ = pixelH_ = 0;
    return false;
  }
  pixelW_ = w;
  pixelH_ = h;
  // Enough rasters for every screen's drawings at this size, and no more: the budget follows the
  // window, so a small window keeps little and a large one does not re-rasterise every frame.
  renderer_.setCacheBudget(std::max<size_t>(kMinCacheBytes, size_t(w) * size_t(h) * 4 * kCachedFrames));
  return true;
}

Point GameWindow::stagePointFromWindow(int x, int y) const {
  // Mouse positions are in window points, which differ from pixels on high-density screens.
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  return {double(x) * Stage::kWidth / std::max(w, 1), double(y) * Stage::kHeight / std::max(h, 1)};
}

void GameWindow::setActive(Stage& stage, bool active) {
  if (active == active_) return;
  active_ = active;
  stage.setActive(active);
}

bool GameWindow::handleEvent(const SDL_Event& e, Stage& stage) {
  auto fingerPoint = [](const SDL_TouchFingerEvent& f) {
    return Point{double(f.x) * Stage::kWidth, double(f.y) * Stage::kHeight};
  };
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      return false;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closed_ = true; return false;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: setActive(stage, false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: setActive(stage, true); break;
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND: setActive(stage, false); break;
    case SDL_APP_DIDENTERFOREGROUND: setActive(stage, true); break;
    case SDL_KEYDOWN:
      if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
        stage.keyBack();
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        stage.pointerMove(stagePointFromWindow(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
        Point p = stagePointFromWindow(e.button.x, e.button.y);
        e.type == SDL_MOUSEBUTTONDOWN ? stage.pointerDown(p) : stage.pointerUp(p);
      }
      break;
    case SDL_FINGERDOWN:
      if (finger_ < 0) {
        finger_ = e.tfinger.fingerId;
        // A finger arrives where a mouse would have moved first: roll-overs happen, then the press.
        stage.pointerMove(fingerPoint(e.tfinger));
        stage.pointerDown(fingerPoint(e.tfinger));
      }
      break;
    case SDL_FINGERMOTION:
      if (e.tfinger.fingerId == finger_) stage.pointerMove(fingerPoint(e.tfinger));
      break;
    case SDL_FINGERUP:
      if (e.tfinger.fingerId == finger_) {
        finger_ = -1;
        stage.pointerUp(fingerPoint(e.tfinger));
      }
      break;
    default: break;
  }
  return true;
}

void GameWindow::draw(Stage& stage) {
  if (!window_ || !fitToOutput()) return;
  cairo_t* cr = cairo_create(frame_);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  if (Clip* root = stage.root()) renderer_.render(*root, frame_, exactFit(pixelW_, pixelH_));
  cairo_surface_flush(frame_);
  SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(frame_),
                    cairo_image_surface_get_stride(frame_));
  SDL_RenderClear(sdlRenderer_);
  SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
  double before = nowMs();
  SDL_RenderPresent(sdlRenderer_);
  if (vsync_) {
    quickPresents_ = nowMs() - before < kQuickPresentMs ? quickPresents_ + 1 : 0;
    if (quickPresents_ >= kQuickPresentsBeforeSleeping) vsync_ = false;  // pace by sleeping instead
  }
}

bool GameWindow::pass(Stage& stage, double elapsedMs) {
  if (!window_ || closed_) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (!handleEvent(e, stage)) return false;
  stage.advance(std::clamp(elapsedMs, 0.0, kMaxStepMs));
  int shown = stage.cursorShown() ? SDL_ENABLE : SDL_DISABLE;
  if (shown != cursorShown_) {
    SDL_ShowCursor(shown);
    cursorShown_ = shown;
  }
  draw(stage);
  return !closed_;
}

void GameWindow::run(Stage& stage, std::function<bool()> keepRunning) {
  if (!window_) return;
  double last = nowMs();
  while (!closed_ && (!keepRunning || keepRunning())) {
    double start = nowMs();
    double elapsed = start - last;
    last = start;
    if (!pass(stage, elapsed)) break;
    if (!vsync_) {
      double left = kFallbackFrameMs - (nowMs() - start);
      if (left > 1) SDL_Delay(Uint32(left));
    }
  }
}

}  // namespace plum
