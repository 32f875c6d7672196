#pragma once
// The game's window and its main loop, the only one the game has: shows the stage fitted to the
// window (platform/core/StageFit.h: its shape kept, centred, the screen's backdrop in the margins),
// hands pointer, touch, Back-key and focus events to the Stage (or to the overlay layer above it),
// and moves the game clock on with real time.
//
//   plum::Renderer renderer(artDir);
//   plum::GameWindow window(renderer);
//   if (!window.open()) { report window.error(); }
//   window.loop().addBetweenFrames([&] { http.pump(); });  // work between frames
//   window.loop().setOverlay(&houseAds);                  // a layer over the game, optional
//   window.run(stage);                                    // until the window is closed
//
// Each pass of the loop: hand every pending event to the stage, do the loop's work between
// frames, move the overlay and then the stage on by the real time since the last pass (at most
// FrameLoop::kMaxStepMs, so a stall does not fast-forward the game), compose the stage with the
// overlay above it into the frame the window keeps, and send only the rectangles that changed
// since the last pass; a pass where nothing changed sends nothing and presents nothing. The frame
// is the window's own pixels where the system gives them all (SDL's window surface; not on a
// high-density screen, where it is sized in points), else a cairo image uploaded rectangle by
// rectangle to a texture that an SDL renderer presents. The whole frame is sent again when the
// window has been exposed, shown, restored or resized. Work queued with Renderer::prepareLater is
// done a slice at a time in the time a pass leaves over, never before the pass's frame is sent.
// Presenting through a renderer waits for the display's refresh (vsync) where it can; elsewhere
// the loop sleeps to about 60 passes a second instead, so it never spins. The time is read from the
// clock given at construction (SDL's performance counter unless a test gives its own).
//
// The overlay is drawn over the whole window, stretched to it (it stands for the device's own ads,
// whose banner lies across the top of the screen), so the game's squeeze never moves it.
//
// Input, in stage units (the window position taken back through the fit the stage is drawn by; a
// point in a margin is taken to the stage's edge; the overlay's points through its stretch):
// - the left mouse button and mouse motion are pointer down/up/move (mouse events that SDL makes
//   up from touches are ignored: the touches themselves are handled);
// - the first finger down is the pointer (a move to it, then a press), its motion moves it and its
//   lift releases it; further fingers are ignored until it lifts;
// - a pointer event goes to the overlay's stage where the overlay takes the point, else to the
//   game's;
// - Escape and the system Back key (SDL's AC_BACK) are offered to the overlay, and call
//   stage.keyBack() when it does not use them;
// - losing focus or being minimised calls stage.setActive(false), gaining focus or being restored
//   setActive(true), each only when the state really changes;
// - closing the window (or SDL_QUIT) ends the loop.
// The system cursor shows while the stage or the overlay wants it.

#include <SDL.h>
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Stage.h"
#include "platform/core/StageFit.h"
#include "platform/core/StageSize.h"
#include "platform/render/Renderer.h"

namespace plum {

class GameWindow final : public ArtPreparer {
 public:
  static constexpr double kMaxStepMs = FrameLoop::kMaxStepMs;
  /// The raster cache holds this many window-sized frames of pixels (at least kMinCacheBytes).
  static constexpr size_t kCachedFrames = 2;
  static constexpr size_t kMinCacheBytes = size_t(16) << 20;
  static constexpr double kFallbackFrameMs = 1000.0 / 60;

  struct Options {
    std::string title = "Plum Twist";
    int width = kStageWidth;  // window size at start, in screen points
    int height = kStageHeight;
    bool resizable = true;
    bool vsync = true;
    // Compose straight into the window's own pixels when the system gives them; false always
    // goes through an SDL renderer and a texture.
    bool windowSurface = true;
  };

  /// The window draws with `renderer`, which must outlive it (the game may share it, and its
  /// cache, for pictures it saves). `nowMs` is the loop's clock in milliseconds; without it,
  /// SDL's performance counter.
  explicit GameWindow(Renderer& renderer, std::function<double()> nowMs = {});
  ~GameWindow() override;
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  /// Opens the window and its frame (its surface, or an SDL renderer and texture); false with
  /// error() set when SDL cannot.
  bool open();
  bool open(const Options& options);
  /// Why open() failed ("" when it did not).
  const std::string& error() const { return error_; }
  bool isOpen() const { return window_ != nullptr; }

  /// The loop's clock, its work between frames and its overlay layer.
  FrameLoop& loop() { return loop_; }
  /// Work done a slice at a time out of sight: one call after a pass whose frame was sent with
  /// time over and that left no queued art to prepare. It returns whether it did anything.
  void setIdleWork(std::function<bool()> slice) { idleWork_ = std::move(slice); }

  /// Runs the loop until the window is closed or `keepRunning` (asked before each pass) says
  /// false. Does nothing when the window is not open.
  void run(Stage& stage, std::function<bool()> keepRunning = {});

  /// One pass of the loop with a given time step: events, the work between frames, the overlay's
  /// and the stage's advance(elapsedMs), draw, present. False once the window has been closed.
  bool pass(Stage& stage, double elapsedMs);

  /// Hands one event to the stage (or the overlay) as described above. False for a close or quit
  /// event.
  bool handleEvent(const SDL_Event& event, Stage& stage);

  /// Composes the stage, with the overlay above it, into the kept frame and sends what changed
  /// (see above).
  void draw(Stage& game);
  /// How the game's stage lies on the frame now (the root's squeeze included).
  StageFit fit(const Stage& game) const;
  /// The next draw composes and sends the whole frame (its pixels were changed by someone else).
  void redrawAll() { sendAll_ = true; }
  /// The rectangles (window pixels) the last draw sent: empty when nothing changed.
  const std::vector<PixelRect>& lastSent() const { return sent_; }
  /// Whether the frame is the window's own pixels rather than a texture's.
  bool drawsIntoWindowSurface() const { return surface_ != nullptr; }
  /// Where the last pass's time went, in ms of the loop's clock: events and the stage's advance,
  /// composing and sending the frame, the slice of art made ahead or idle work after it.
  struct PassTimes {
    double advance = 0, draw = 0, slice = 0;
  };
  const PassTimes& lastPassTimes() const { return passTimes_; }

  /// Queues the drawings with the renderer at the window's size in pixels, made a slice at a time
  /// in passes with time over (see above).
  void prepareSoon(std::shared_ptr<const ScreenDrawings> drawings, Transform rootToStage, bool newScreen) override {
    renderer_.prepareLater(std::move(drawings), rootToStage, pixelW_, pixelH_, newScreen);
  }

  /// The size of the drawn image in pixels (the window's pixels; may exceed its size in points).
  int pixelWidth() const { return pixelW_; }
  int pixelHeight() const { return pixelH_; }
  /// True while the loop paces itself with vsync rather than sleeping.
  bool pacedByVsync() const { return vsync_; }
  /// The kept frame (RGB24, pixelWidth() x pixelHeight()), for screenshots; null before the
  /// window opens.
  cairo_surface_t* frameImage() const { return frame_; }
  SDL_Window* sdlWindow() const { return window_; }

 private:
  bool fitToOutput();
  bool fitToSurface();
  void send(const std::vector<PixelRect>& rects);
  void setFrameSize(int w, int h);
  bool passOver(Stage& game, double elapsedMs);
  /// Where a pointer event points, in the frame's pixels; false for events that are not the
  /// pointer's.
  bool pointOf(const SDL_Event& e, Point& p) const;
  /// Pixels per density-independent point (1/160 inch).
  double density() const;
  void setActive(Stage& stage, bool active);
  void close();

  Renderer& renderer_;
  FrameLoop loop_;
  std::function<bool()> idleWork_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's own pixels that frame_ draws into, or null
  void* surfacePixels_ = nullptr;
  cairo_surface_t* frame_ = nullptr;
  bool sendAll_ = true;  // the next draw sends the whole frame
  std::vector<PixelRect> sent_;
  PassTimes passTimes_;
  int pixelW_ = 0, pixelH_ = 0;
  bool vsync_ = false;
  int quickPresents_ = 0;  // presents in a row that returned at once: vsync that does not wait
  bool closed_ = false;
  bool active_ = true;
  int cursorShown_ = -1;  // as last handed to SDL; -1 before the first pass
  int64_t finger_ = -1;   // the finger that is the pointer, or -1
  bool sdlStarted_ = false;
  std::string error_;
};

}  // namespace plum
