#pragma once
// A display element with a timeline: the one building block of everything the game shows.
//
// Frames are counted from 1. A clip is an instance of a Symbol (its frames, labels, stops and
// placements) and may have a behaviour class whose frame actions the game attaches.
//
// Frame-action contract:
// - A frame's action runs each time the clip shows that frame, by a move (showFrame, playFrom,
//   stepFrame) or by playing onto it, after that frame's timeline children exist.
// - Children created by entering a frame run their own first frame's action as they are created,
//   before the action of the frame that created them, so an entry action's settings on its
//   children are not undone by the children's own start.
// - An action that moves any playhead (its own or its parent's) takes effect at once; whatever the
//   interrupted frame change had left to do is dropped in favour of the newer one.
// - Showing the frame a clip already shows restarts nothing and runs nothing again (it only stops
//   or plays the clip).
// - A clip plays when it is created and loops at its end unless a stop or an action stops it. Do
//   not rely on an action running for every frame of a clip: a move may jump over it.
//
// Timeline content: a child placed across several frames is the same object while the playhead
// stays within its span, keeping its own frame and state; leaving the span removes it; entering
// the span again creates it anew. Children added by code are never touched by the timeline.
//
// Ownership: a parent owns its children. Game code refers to clips by instance name and keeps no
// raw pointer across frames; timers and tweens hold weak references.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Bitmap.h"
#include "ColorMatrix.h"
#include "Events.h"
#include "Geometry.h"
#include "PointerHandlers.h"
#include "Symbol.h"

namespace plum {

class Library;

class Clip : public std::enable_shared_from_this<Clip> {
 public:
  using FrameAction = std::function<void(Clip&)>;
  enum class Kind { Clip, Shape, Text };

  Clip(Library& library, const Symbol* symbol, Kind kind = Kind::Clip);
  ~Clip();
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;

  // Identity.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  Kind kind() const { return kind_; }
  /// The symbol this clip is an instance of; null for drawings and text fields.
  const Symbol* symbol() const { return symbol_; }
  /// The behaviour class name ("" for none).
  const std::string& className() const;
  Clip* parent() const { return parent_; }
  Library& library() const { return library_; }

  // Playhead.
  int currentFrame() const { return frame_; }
  int totalFrames() const { return symbol_ ? symbol_->frames : 1; }
  bool isPlaying() const { return playing_; }
  /// Goes to frame N and stops. N is clamped to 1..totalFrames().
  void showFrame(int frame);
  /// Goes to the labelled frame and stops; an unknown label does nothing.
  void showFrame(std::string_view label);
  /// Goes to frame N and plays on from there.
  void playFrom(int frame);
  /// Advances one frame and stops; on the last frame it only stops.
  void stepFrame();
  void stop() { playing_ = false; }
  void play() { playing_ = true; }
  /// The playhead's move for one display frame while playing (loops at the end).
  void advancePlayhead();
  /// Sets the action of frame N (1-based), replacing an earlier one.
  void setFrameAction(int frame, FrameAction action);

  // Children.
  /// The child with this instance name, or null.
  Clip* child(std::string_view name) const;
  /// A chain of instance names joined by '/', from this clip down; null if any link is missing.
  Clip* find(std::string_view path) const;
  const std::vector<std::shared_ptr<Clip>>& children() const { return children_; }
  /// Adds a child above every other; children added by code are never touched by the timeline.
  void addChild(std::shared_ptr<Clip> child);
  /// Removes a child that code added or the timeline placed; does nothing for a stranger.
  void removeChild(Clip* child);
  /// Moves a child above every other (as code children lie); the timeline still removes it when
  /// its span is left.
  void bringToFront(Clip* child);
  /// A keep-alive copy of the children list, for walks whose callbacks may change the tree.
  std::vector<std::shared_ptr<Clip>> childrenSnapshot() const { return children_; }

  // Properties.
  double x = 0, y = 0, scaleX = 1, scaleY = 1;
  double alpha = 1;
  /// Extra whiteness 0..1 laid over the clip (the photo-flash reveal).
  double brightness = 0;
  bool visible = true;
  bool buttonMode = false;
  /// Whether the children take the pointer; when false this clip is the target of every press on it.
  bool mouseChildren = true;
  /// When false the pointer passes through this clip and everything in it.
  bool mouseEnabled = true;
  std::vector<ColorMatrix> filters;

  /// Shows only the parts of this clip that lie inside `mask`'s shape; null removes the mask.
  /// The mask clip itself is not drawn while it masks.
  void setMask(Clip* mask);
  Clip* mask() const { return mask_.lock().get(); }
  bool isMask() const { return maskOf_ > 0; }

  // Content of drawings, text fields and picture holders.
  const Art* art() const { return art_; }
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  const TextStyle& textStyle() const { return textStyle_; }
  void setTextStyle(const TextStyle& style) { textStyle_ = style; }
  const std::shared_ptr<const Bitmap>& bitmap() const { return bitmap_; }
  /// Shows a picture at the clip's origin, at one unit per pixel; null removes it.
  void setBitmap(std::shared_ptr<const Bitmap> bitmap) { bitmap_ = std::move(bitmap); }

  // Geometry.
  Transform localTransform() const { return {scaleX, scaleY, x, y}; }
  /// Own content (drawing, text, picture) and all children, in this clip's coordinates;
  /// visibility is ignored, as for hit tests.
  Rect localBounds() const;
  /// From this clip's coordinates to the stage's (every ancestor's transform applied).
  Transform stageTransform() const;
  Rect stageBounds() const { return stageTransform().apply(localBounds()); }
  /// The bounding-box hit test: do the stage bounds of the two clips overlap?
  bool hitTestObject(const Clip& other) const { return stageBounds().overlaps(other.stageBounds()); }
  /// Visible here and in every ancestor.
  bool visibleOnStage() const;

  // Pointer handlers on this clip: they run for events whose target is this clip or inside it
  // (roll-over only for this clip itself). Registering a key that is already registered for that
  // event has no effect.
  void addHandler(PointerEventType type, std::string key, PointerHandler handler) {
    handlers_.add(type, std::move(key), std::move(handler));
  }
  void removeHandler(PointerEventType type, std::string_view key) { handlers_.remove(type, key); }
  bool hasHandler(PointerEventType type, std::string_view key) const { return handlers_.has(type, key); }
  /// Runs this clip's handlers for the event (a snapshot: handlers added meanwhile wait).
  void dispatch(const PointerEvent& event);

  /// The colours this clip's timeline draws its drawings with (Library::setSymbolRecolour);
  /// null: the files' own.
  const Recolour* recolour() const { return recolour_; }

  // Used by the library when it builds instances.
  void initShape(const Art* art) { art_ = art; }
  void setRecolour(const Recolour* recolour) { recolour_ = recolour; }
  void initText(std::string text, const TextStyle& style) {
    text_ = std::move(text);
    textStyle_ = style;
  }
  /// Builds frame 1's timeline children and runs frame 1's action (once, at creation).
  void enterFirstFrame();

 private:
  void enterFrame(int frame);
  void insertTimelineChild(size_t placement, std::shared_ptr<Clip> child);
  void detach(Clip* child);
  void applyMotion(size_t placement, Clip& child) const;

  Library& library_;
  const Symbol* symbol_;
  Kind kind_;
  std::string name_;
  Clip* parent_ = nullptr;
  int frame_ = 1;
  bool playing_ = true;
  unsigned moveSerial_ = 0;  // bumped by every frame change, so a stale one can see it was overtaken
  std::vector<FrameAction> actions_;  // index = frame
  std::vector<std::shared_ptr<Clip>> children_;  // bottom first
  std::vector<std::int64_t> depths_;  // parallel to children_: placement index, or kCodeDepth + serial
  std::vector<std::weak_ptr<Clip>> timeline_;  // index = placement
  std::int64_t nextCodeDepth_ = 0;
  PointerHandlers handlers_;
  std::weak_ptr<Clip> mask_;
  int maskOf_ = 0;
  const Art* art_ = nullptr;
  const Recolour* recolour_ = nullptr;
  std::string text_;
  TextStyle textStyle_;
  std::shared_ptr<const Bitmap> bitmap_;
};

}  // namespace plum
