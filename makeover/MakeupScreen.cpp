// The make-up screen (frame 6 of the root, "page4"): the face view with five make-up categories,
// four dress-up pages with the whole figure, Finish on the last page and Back to styling.

#include <memory>
#include <string>
#include <utility>

#include "MakeoverOptions.h"
#include "MakeoverPanel.h"
#include "shell/ClientFigure.h"
#include "shell/GameRoot.h"
#include "shell/Screens.h"

namespace plum {

namespace {

constexpr const char* kClickHandler = "mouseclick";

// Back takes off the outfit and the make-up; the eyebrows and the head keep their frames. The
// dress goes to its own after-Back look rather than to "none".
constexpr std::pair<const char*, int> kBackResets[] = {
    {kDressPart, 13}, {kHatPart, 7}, {kEarringsPart, 7}, {kNecklacePart, 7},
    {kLipPart, 1}, {kBlushPart, 7}, {kShadowPart, 7},
    {kLensPart, 1},
};
constexpr int kCountersResetByBack = 8;  // c1 .. c8; c9 and c10 keep their styles

constexpr std::pair<const char*, int> kCategoryButtons[] = {
    {"eyebtn", 2}, {"eyebrowbtn", 3}, {"eyeshadowbtn", 4}, {"blushbtn", 5}, {"lipbtn", 6},
};
constexpr int kLastMakeupFrame = 6;

// Each arrow press moves exactly one step; the first and the last step change the view.
enum class View { Keep, Face, FullBody };
struct PageTurn {
  const char* arrow;
  int from, to;
  View view;
};
constexpr PageTurn kPageTurns[] = {
    {kForwardArrow, 1, 7, View::FullBody}, {kForwardArrow, 7, 8, View::Keep}, {kForwardArrow, 8, 9, View::Keep},
    {kForwardArrow, 9, 10, View::Keep},    {kBackArrow, 10, 9, View::Keep}, {kBackArrow, 9, 8, View::Keep},
    {kBackArrow, 8, 7, View::Keep},     {kBackArrow, 7, 1, View::Face},
};

// The brows that Back keeps. They live in the make-up face, which only the head's make-up frames
// hold: the styling screen's plain head drops it, and the next make-up entry builds it afresh on
// the natural brows. So Back remembers them for the figure it leaves, and the entry puts them
// back on that same figure (a replay's fresh figure starts natural).
struct KeptBrows {
  std::weak_ptr<Clip> figure;
  int frame = 0;
};

std::string browsPath() { return std::string(kClientFigure) + "/" + kBrowPart; }

void showPanel(GameRoot& root, int frame) { root.showFrame(kPanelPath, frame); }

void leave(GameRoot& root, Screen to) {
  root.stage().removeHandler(PointerEventType::Click, kClickHandler);
  root.moveTo(to);
}

void back(GameRoot& root) {
  root.sound().rollsound1();
  for (int i = 0; i < kCountersResetByBack; ++i) root.playthrough.c[i] = 1;
  for (auto [part, frame] : kBackResets) root.showFrame(std::string(kClientFigure) + "/" + part, frame);
  if (Clip* figure = root.figure()) root.station<KeptBrows>() = {figure->shared_from_this(), root.frameAt(browsPath())};
  root.playWipe();
  leave(root, Screen::Styling);
}

void turnPage(GameRoot& root, PanelSlide& slide, const PageTurn& turn) {
  if (turn.view != View::Keep) root.playWipe();
  slide.start(root, PanelSlide::Axis::Horizontal);
  if (turn.view == View::FullBody) {
    placeFigure(root, kFullBodyPlacement);
    root.showFrame(kFigureHand, 1);
  } else if (turn.view == View::Face) {
    placeFigure(root, kFaceViewPlacement);
  }
  showPanel(root, turn.to);
}

// The station's one click handler: names are checked in this order and each matches one row.
void mouseclick(GameRoot& root, PanelSlide& slide, const PointerEvent& e) {
  const std::string& name = e.targetName();
  if (name == "backBut11") return back(root);
  if (name == "finishBut") {
    root.sound().rollsound1();
    return leave(root, Screen::End);
  }
  int frame = panelFrame(root);
  if (name == kCloseButton) {
    if (frame < 2 || frame > kLastMakeupFrame) return;
    root.sound().rollsound1();
    root.playWipe();
    placeFigure(root, kFaceViewPlacement);
    return showPanel(root, kMenuFrame);
  }
  for (auto [button, category] : kCategoryButtons) {
    if (name != button) continue;
    root.sound().rollsound1();
    slide.start(root, PanelSlide::Axis::Vertical);
    return showPanel(root, category);
  }
  // The arrows make no sound; on a frame without a row they do nothing.
  for (const PageTurn& turn : kPageTurns)
    if (name == turn.arrow && frame == turn.from) return turnPage(root, slide, turn);
  applyMakeoverChoice(root, makeoverChoice(name));
}

}  // namespace

ScreenChanges makeupForecast(GameRoot& root) {
  ScreenChanges c = figureMakeupChanges();
  const KeptBrows& kept = root.station<KeptBrows>();
  if (Clip* figure = root.figure(); figure && kept.frame > 0 && kept.figure.lock().get() == figure)
    c.push_back(frameChange(browsPath(), kept.frame));
  c.push_back(visibilityChange("finishBut", false));
  return c;
}

void makeupEntry(GameRoot& root) {
  root.enterStation(Screen::Makeup);
  // The panel and its arrows came with this frame, on the category menu.
  applyScreenChanges(root.clip(), makeupForecast(root));
  root.wireMoreGames();
  for (const char* b : {"backBut11", "finishBut"}) root.wireRollOver(b);
  // The slides belong to this visit's panel; the handler keeps them until the screen is left.
  auto slide = std::make_shared<PanelSlide>();
  slide->takeRestingPlace(root);
  root.addStationHandler(PointerEventType::Click, kClickHandler,
                         [&root, slide](const PointerEvent& e) { mouseclick(root, *slide, e); });
}

}  // namespace plum
