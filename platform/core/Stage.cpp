#include "Stage.h"

#include <algorithm>
#include <cmath>

namespace plum {

Stage::Stage() {
  // Both callbacks capture this, so the stage must stay at one address for as long as its clock
  // can call them.
  clock_.onFrame([this] { advanceClips(); });
  clock_.onTimeMoved([this](double now) { tweens_.update(now); });
}

void Stage::setRoot(std::shared_ptr<Clip> root) { root_ = std::move(root); }

namespace {

// The deepest target under `p` (given in `c`'s parent's coordinates) inside `c`, or null.
Clip* hit(Clip& c, Point p) {
  // Turning down a clip here turns down everything inside it as well.
  if (!c.visible || !c.mouseEnabled || c.isMask()) return nullptr;
  Point local = c.localTransform().invert(p);
  const auto& kids = c.children();
  // Children are drawn bottom first, so the reverse order finds the topmost; the clip's own
  // content, tested later, lies beneath them.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Clip* r = hit(**it, local);
    if (!r) continue;
    if (r->kind() == Clip::Kind::Shape || !c.mouseChildren) return &c;
    return r;
  }
  bool own = false;
  if (c.art()) own = c.art()->bounds.contains(local);
  // A field counts as one line high whatever its text: size 24 gives a height of 31.2.
  if (!own && c.kind() == Clip::Kind::Text) own = Rect{0, 0, c.textStyle().width, c.textStyle().size * 1.3}.contains(local);
  if (!own && c.bitmap()) own = Rect{0, 0, double(c.bitmap()->width), double(c.bitmap()->height)}.contains(local);
  return own ? &c : nullptr;
}

std::vector<std::shared_ptr<Clip>> chainOf(Clip* target) {
  std::vector<std::shared_ptr<Clip>> chain;
  for (Clip* c = target; c; c = c->parent()) chain.push_back(c->shared_from_this());
  return chain;
}

}  // namespace

Clip* Stage::targetAt(Point p) const {
  if (!root_) return nullptr;
  Clip* t = hit(*root_, p);
  return t && t->kind() == Clip::Kind::Shape ? t->parent() : t;
}

void Stage::dispatch(PointerEventType type, Clip* target) {
  PointerEvent e;
  e.type = type;
  e.target = target;
  e.stage = pointer_;
  // The chain is kept alive for the whole dispatch: a handler may remove clips from the tree.
  auto chain = chainOf(target);
  // With no target the chain is empty and only the stage-wide handlers run.
  for (auto& c : chain) {
    e.currentTarget = c.get();
    c->dispatch(e);
  }
  e.currentTarget = nullptr;
  handlers_.run(e);
}

void Stage::updateHover(Clip* target) {
  auto chain = chainOf(target);
  std::vector<std::shared_ptr<Clip>> old;
  for (auto& w : hoverChain_)
    if (auto c = w.lock()) old.push_back(c);
  // Stored before any handler runs, so a handler that moves the pointer again compares against the
  // new chain.
  hoverChain_.assign(chain.begin(), chain.end());
  auto contains = [](const auto& list, const std::shared_ptr<Clip>& c) {
    return std::find(list.begin(), list.end(), c) != list.end();
  };
  PointerEvent e;
  e.target = target;
  e.stage = pointer_;
  e.type = PointerEventType::RollOut;
  for (auto& c : old) {
    // Clips in both chains hear nothing: going from root/a/b to root/a/c rolls out b and rolls
    // over c.
    if (contains(chain, c)) continue;
    e.currentTarget = c.get();
    c->dispatch(e);
  }
  // Roll-over goes to each clip newly under the pointer, outermost first, and does not bubble.
  e.type = PointerEventType::RollOver;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (contains(old, *it)) continue;
    e.currentTarget = it->get();
    (*it)->dispatch(e);
  }
}

void Stage::followDrag() {
  auto d = dragged_.lock();
  if (!d) return;
  Point p = pointer_;
  // A clip's x and y are in its parent's coordinates, so the pointer is converted first.
  if (Clip* parent = d->parent()) p = parent->stageTransform().invert(pointer_);
  d->x = p.x;
  d->y = p.y;
}

void Stage::noteCarry() {
  if (pointerIsDown_ && std::hypot(pointer_.x - pressPoint_.x, pointer_.y - pressPoint_.y) > kCarrySlop) carrying_ = true;
}

void Stage::pointerMove(Point p) {
  pointer_ = p;
  noteCarry();
  followDrag();
  updateHover(targetAt(p));
  dispatch(PointerEventType::Move, targetAt(p));
}

void Stage::pointerDown(Point p) {
  pointer_ = p;
  pointerIsDown_ = true;
  pressPoint_ = p;
  carrying_ = false;
  followDrag();
  Clip* target = targetAt(p);
  pressTarget_ = target ? target->weak_from_this() : std::weak_ptr<Clip>();
  dispatch(PointerEventType::Press, target);
}

void Stage::pointerUp(Point p) {
  pointer_ = p;
  // A release far from its press is a carry even when no move came between them.
  noteCarry();
  followDrag();
  Clip* target = targetAt(p);
  auto pressed = pressTarget_.lock();
  pressTarget_.reset();
  // The release handlers still see whether this press was a carry; the next press starts afresh.
  pointerIsDown_ = false;
  // Keeps the target alive through the release handlers, for the click that follows.
  std::shared_ptr<Clip> keep = target ? target->shared_from_this() : nullptr;
  dispatch(PointerEventType::Release, target);
  if (pressed && pressed.get() == target) dispatch(PointerEventType::Click, target);
  carrying_ = false;
}

void Stage::startDrag(Clip& clip) {
  dragged_ = clip.weak_from_this();
  followDrag();
}

void Stage::stopDrag() { dragged_.reset(); }

void Stage::addKeyHandler(std::string key, KeyHandler handler) {
  for (auto& [k, h] : keyHandlers_)
    if (k == key) return;
  keyHandlers_.emplace_back(std::move(key), std::move(handler));
}

void Stage::addActivationHandler(std::string key, ActivationHandler handler) {
  for (auto& [k, h] : activationHandlers_)
    if (k == key) return;
  activationHandlers_.emplace_back(std::move(key), std::move(handler));
}

void Stage::keyBack() {
  // Runs over a copy, so a handler may register another without upsetting the loop; the new one is
  // first called next time.
  auto handlers = keyHandlers_;
  for (auto& [k, h] : handlers) h(Key::Back);
}

void Stage::setActive(bool active) {
  auto handlers = activationHandlers_;
  for (auto& [k, h] : handlers) h(active);
}

void Stage::advanceClips() {
  if (!root_) return;
  // Snapshot in tree order, then advance each clip that is still on stage and playing.
  std::vector<std::weak_ptr<Clip>> order;
  std::vector<Clip*> stack{root_.get()};
  while (!stack.empty()) {
    Clip* c = stack.back();
    stack.pop_back();
    if (c->kind() != Clip::Kind::Clip) continue;
    order.push_back(c->weak_from_this());
    const auto& kids = c->children();
    // Pushed last to first so that the first child is popped next, giving parent, first child, its
    // descendants, then the second child.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
  for (auto& w : order) {
    auto c = w.lock();
    if (!c) continue;
    // An earlier clip's step in this same pass may have detached this one, so its way up to the
    // root is checked now.
    bool onStage = false;
    for (Clip* p = c.get(); p; p = p->parent())
      if (p == root_.get()) onStage = true;
    if (onStage) c->advancePlayhead();
  }
}

}  // namespace plum
