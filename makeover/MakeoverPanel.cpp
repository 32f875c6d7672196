#include "MakeoverPanel.h"

#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr const char* kPanelClass = "brimble_2_638_470";
constexpr const char* kArrowsClass = "brimble_2_639_541";

// Every named clip that a panel or overlay frame brings is a button: an icon tile, or a pill with
// a word on it. A press anywhere on it must report the button, never its word or its icon.
void makeButtons(Clip& holder) {
  for (const auto& child : holder.children()) {
    if (child->kind() != Clip::Kind::Clip || child->name().empty() || !child->mouseEnabled) continue;
    child->buttonMode = true;
    child->mouseChildren = false;
  }
}

void setUpPanel(GameRoot& root, Clip& panel) {
  for (int frame = 1; frame <= kLastPageFrame; ++frame) {
    panel.setFrameAction(frame, [&root, frame](Clip& self) {
      if (frame == kMenuFrame) self.stop();
      makeButtons(self);
      // The overlay does not exist yet when the panel's first frame runs at its creation; it
      // starts on frame 1 by itself then.
      root.showFrame(kArrowsPath, frame);
      // Finish belongs to the last page only: shown there, hidden again on the page before it.
      if (frame == kLastPageFrame - 1) root.setVisible("finishBut", false);
      if (frame == kLastPageFrame) root.setVisible("finishBut", true);
    });
  }
}

void setUpArrows(Clip& arrows) {
  arrows.setFrameAction(kMenuFrame, [](Clip& self) {
    self.stop();
    makeButtons(self);
  });
  for (int frame = kFirstPageFrame; frame <= kLastPageFrame; ++frame) {
    arrows.setFrameAction(frame, [frame](Clip& self) {
      makeButtons(self);
      if (Clip* anni = self.child("anni")) anni->playFrom(2);
      // The pages do not wrap: no forward arrow on the last one.
      if (Clip* forward = self.child(kForwardArrow)) forward->visible = frame != kLastPageFrame;
    });
  }
}

}  // namespace

void registerMakeoverPanelClasses(GameRoot& root) {
  root.library().registerClass(kPanelClass, [&root](Clip& clip) { setUpPanel(root, clip); });
  root.library().registerClass(kArrowsClass, [](Clip& clip) { setUpArrows(clip); });
}

int panelFrame(const GameRoot& root) { return root.frameAt(kPanelPath); }

void PanelSlide::takeRestingPlace(const GameRoot& root) {
  if (Clip* panel = root.find(kPanelPath)) {
    restX_ = panel->x;
    restY_ = panel->y;
  }
}

void PanelSlide::start(GameRoot& root, Axis axis) {
  Clip* panel = root.find(kPanelPath);
  if (!panel) return;
  Tweens& tweens = root.stage().tweens();
  tweens.stop(tween_);
  panel->x = restX_;
  panel->y = restY_;
  bool horizontal = axis == Axis::Horizontal;
  // Measured on the game clock in milliseconds, not in display frames.
  tween_ = tweens.start(panel->shared_from_this(), horizontal ? TweenProperty::X : TweenProperty::Y, kSlideFrom,
                        horizontal ? restX_ : restY_, kSlideSeconds, Easing::StrongOut, root.stage().clock().now());
}

}  // namespace plum
