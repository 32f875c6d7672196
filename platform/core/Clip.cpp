/*
 * Runs a clip's playhead and keeps its children in step with it. The playhead moves all end in
 * enterFrame, which detaches children whose span is left, creates or moves the others, starts each
 * new one and then runs the frame's action. children_ and depths_ are parallel and change
 * together, with depths_ ascending from timeline placements to children added by code. enterFrame
 * and dispatch call shared_from_this, so the clip must already be owned by a shared_ptr.
 */
#include "Clip.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Library.h"

namespace plum {

namespace {
// Above every placement index, whatever the width of `long` (32 bits in WebAssembly).
constexpr std::int64_t kCodeDepth = std::int64_t(1) << 40;
const std::string kNoName;
}  // namespace

const std::string& PointerEvent::targetName() const { return target ? target->name() : kNoName; }

Clip::Clip(Library& library, const Symbol* symbol, Kind kind)
    : library_(library), symbol_(symbol), kind_(kind) {
  if (symbol_) {
    // Slot 0 stays unused so that a frame number indexes directly. Without a symbol the vector
    // stays empty and setFrameAction ignores every frame.
    actions_.resize(size_t(symbol_->frames) + 1);
    timeline_.resize(symbol_->placements.size());
  }
}

Clip::~Clip() {
  // The mask outlives this clip, so its count has to drop or it would go on counting as a mask.
  // Children may also be held elsewhere, and clearing parent_ keeps them from pointing at a
  // destroyed clip.
  if (auto m = mask_.lock()) --m->maskOf_;
  for (auto& c : children_) c->parent_ = nullptr;
}

const std::string& Clip::className() const { return symbol_ ? symbol_->className : kNoName; }

void Clip::setFrameAction(int frame, FrameAction action) {
  if (frame >= 1 && frame < int(actions_.size())) actions_[size_t(frame)] = std::move(action);
}

void Clip::showFrame(int frame) {
  playing_ = false;
  frame = std::clamp(frame, 1, totalFrames());
  if (frame != frame_) enterFrame(frame);
}

void Clip::showFrame(std::string_view label) {
  if (!symbol_) return;
  int frame = symbol_->frameOf(std::string(label));
  if (frame > 0) showFrame(frame);
}

void Clip::playFrom(int frame) {
  // Set before the move, so that a stop on the entered frame, or its action, can still halt the
  // clip.
  playing_ = true;
  frame = std::clamp(frame, 1, totalFrames());
  if (frame != frame_) enterFrame(frame);
}

void Clip::stepFrame() {
  playing_ = false;
  if (frame_ < totalFrames()) enterFrame(frame_ + 1);
}

void Clip::advancePlayhead() {
  // A clip of one frame is never entered again by playing, so its action does not repeat on every
  // display frame.
  if (!playing_ || totalFrames() <= 1) return;
  enterFrame(frame_ < totalFrames() ? frame_ + 1 : 1);
}

void Clip::enterFirstFrame() {
  frame_ = 0;  // so that frame 1 counts as a change
  enterFrame(1);
}

void Clip::enterFrame(int frame) {
  // Any nested move of this clip raises moveSerial_ past this copy, which is how the loop below
  // learns that it was overtaken.
  const unsigned serial = ++moveSerial_;
  frame_ = frame;
  // Keeps this clip alive even if an action removes it from its parent.
  auto self = shared_from_this();
  if (symbol_) {
    const auto& placements = symbol_->placements;
    // Children whose span is left go first, before any new child's start action can run and look
    // at the display list.
    for (size_t i = 0; i < placements.size(); ++i) {
      auto existing = timeline_[i].lock();
      if (existing && !placements[i].spans(frame)) {
        detach(existing.get());
        timeline_[i].reset();
      }
    }
    for (size_t i = 0; i < placements.size(); ++i) {
      if (!placements[i].spans(frame)) continue;
      auto existing = timeline_[i].lock();
      // A child that code removed or gave to another parent no longer counts, even if still alive,
      // so the placement is filled with a new instance.
      if (existing && existing->parent_ == this) {
        applyMotion(i, *existing);
      } else {
        existing = library_.instantiate(placements[i], recolour_);
        if (!existing) continue;
        applyMotion(i, *existing);
        // The child gets its parent and its place in the list before it starts, because its first
        // action may reach up and move this playhead.
        insertTimelineChild(i, existing);
        existing->enterFirstFrame();
        if (serial != moveSerial_) return;  // the child's start moved this playhead: that move wins
      }
      if (placements[i].follow) {
        existing->showFrame(frame);
        if (serial != moveSerial_) return;
      }
    }
    if (symbol_->stopsOn(frame)) playing_ = false;
  }
  if (frame < int(actions_.size()) && actions_[size_t(frame)]) {
    auto action = actions_[size_t(frame)];  // a copy: the action may replace itself
    action(*this);
  }
}

void Clip::applyMotion(size_t placement, Clip& child) const {
  Placed at = movedByKeys(symbol_->placements[placement], frame_,
                          {child.x, child.y, child.scaleX, child.scaleY, child.alpha});
  child.x = at.x;
  child.y = at.y;
  child.scaleX = at.scaleX;
  child.scaleY = at.scaleY;
  child.alpha = at.alpha;
}

void Clip::insertTimelineChild(size_t placement, std::shared_ptr<Clip> child) {
  // The placement index is the depth. With depths 0, 2 and one code child, placement 1 goes in at
  // index 1, above 0 and below the rest.
  const std::int64_t depth = std::int64_t(placement);
  auto pos = std::upper_bound(depths_.begin(), depths_.end(), depth);
  size_t index = size_t(pos - depths_.begin());
  depths_.insert(pos, depth);
  child->parent_ = this;
  children_.insert(children_.begin() + std::ptrdiff_t(index), child);
  timeline_[placement] = child;
}

void Clip::addChild(std::shared_ptr<Clip> child) {
  if (!child || child.get() == this) return;
  // Leaving the old parent first keeps a clip in one children list at a time. When the old parent
  // is this clip, the child simply moves to the top.
  if (child->parent_) child->parent_->detach(child.get());
  child->parent_ = this;
  children_.push_back(std::move(child));
  depths_.push_back(kCodeDepth + nextCodeDepth_++);
}

void Clip::bringToFront(Clip* child) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() != child) continue;
    auto keep = children_[i];
    children_.erase(children_.begin() + std::ptrdiff_t(i));
    depths_.erase(depths_.begin() + std::ptrdiff_t(i));
    children_.push_back(std::move(keep));
    // A fresh code depth keeps depths_ ascending, which the binary search in insertTimelineChild
    // depends on. timeline_ still refers to the child, so leaving its span detaches it.
    depths_.push_back(kCodeDepth + nextCodeDepth_++);
    return;
  }
}

void Clip::removeChild(Clip* child) {
  if (child && child->parent_ == this) detach(child);
}

void Clip::detach(Clip* child) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) {
      child->parent_ = nullptr;
      auto keep = children_[i];  // destroyed after the lists are consistent again
      children_.erase(children_.begin() + std::ptrdiff_t(i));
      depths_.erase(depths_.begin() + std::ptrdiff_t(i));
      return;
    }
  }
}

Clip* Clip::child(std::string_view name) const {
  // The topmost of equal names wins, as the display order has it.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if ((*it)->name_ == name && !name.empty()) return it->get();
  return nullptr;
}

// An empty path gives this clip itself. "a/" finds the same clip as "a", while "/a" gives null
// because its first name is empty.
Clip* Clip::find(std::string_view path) const {
  const Clip* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    at = at->child(part);
    if (!at) return nullptr;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Clip*>(at);
}

void Clip::setMask(Clip* mask) {
  // maskOf_ counts the clips that use a mask, so the old one is released before the new one is
  // counted; setting the same mask twice leaves its count unchanged.
  if (auto old = mask_.lock()) --old->maskOf_;
  mask_.reset();
  if (mask && mask != this) {
    mask_ = mask->weak_from_this();
    ++mask->maskOf_;
  }
}

Rect Clip::localBounds() const {
  Rect r;
  if (art_) r = art_->bounds;
  if (kind_ == Kind::Text) {
    int lines = 1 + int(std::count(text_.begin(), text_.end(), '\n'));
    // The height is estimated from line breaks alone, without wrapping: size 20 with one break
    // gives 20 * 1.3 * 2 = 52 units.
    r = r.united(Rect{0, 0, textStyle_.width, textStyle_.size * 1.3 * lines});
  }
  if (bitmap_) r = r.united(Rect{0, 0, double(bitmap_->width), double(bitmap_->height)});
  for (auto& c : children_) r = r.united(c->localTransform().apply(c->localBounds()));
  return r;
}

Transform Clip::stageTransform() const {
  Transform t = localTransform();
  // Each parent's transform multiplies from the left, so the clip's own is applied first and the
  // outermost ancestor's last.
  for (const Clip* p = parent_; p; p = p->parent_) t = p->localTransform() * t;
  return t;
}

bool Clip::visibleOnStage() const {
  for (const Clip* c = this; c; c = c->parent_)
    if (!c->visible) return false;
  return true;
}

void Clip::dispatch(const PointerEvent& event) {
  auto self = shared_from_this();  // a handler may take this clip off the stage
  handlers_.run(event);
}

}  // namespace plum
