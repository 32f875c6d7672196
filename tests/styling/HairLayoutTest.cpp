// The layout the styling tools rely on: with the tool's small hit area centred on a hair piece,
// that piece is touched and no piece before it in the walk, whatever state the pieces are in.

#include <algorithm>
#include <sstream>

#include "../GameFixture.h"
#include "shell/ClientFigure.h"
#include "styling/HairPieces.h"
#include "styling/ToolTray.h"

namespace plum::test {
namespace {

// Every frame that a piece's three clips can show on the styling screen.
constexpr int kFrontFrames[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 21};
constexpr int kBackFrames[] = {1, 2, 3, 4, 8};
constexpr int kLongestAnimation = 40;

std::string str(const Rect& r) {
  std::ostringstream o;
  o << "(" << r.x << ", " << r.y << ") to (" << r.right() << ", " << r.bottom() << ")";
  return o.str();
}

// What a piece can look like: the stage rectangles its style clip can cover, and those its
// change and hold clips can add (an empty rectangle when they draw nothing).
struct PieceShapes {
  std::vector<Rect> styles;
  std::vector<Rect> extras;
  Rect all;  // the union of everything: the largest the piece's bounds ever get
};

class HairLayoutTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    walkToStyling();
    finishFirstStylingVisit();
  }

  // Every rectangle a holder's content covers, on every frame and through every animation, with
  // the style clip on each of `styles` (the animations place themselves by it).
  void collectHolder(int piece, const char* holderName, int frames, const std::vector<int>& styles,
                     std::vector<Rect>& out) {
    Clip* style = pieceClip(root(), piece, kStyleClip);
    for (int s : styles) {
      for (int f = 1; f <= frames; ++f) {
        style->showFrame(s);
        Clip* holder = pieceClip(root(), piece, holderName);
        holder->showFrame(f);
        out.push_back(holder->stageBounds());
        for (int k = 0; k < kLongestAnimation && holder->currentFrame() == f; ++k) {
          stage().advanceClips();  // one display frame of every playing clip, as the game's loop gives it
          out.push_back(holder->stageBounds());
        }
      }
    }
  }

  PieceShapes shapes(int piece) {
    bool front = piece <= kFrontStrands;
    std::vector<int> styles = front ? std::vector<int>(std::begin(kFrontFrames), std::end(kFrontFrames))
                                    : std::vector<int>(std::begin(kBackFrames), std::end(kBackFrames));
    PieceShapes p;
    Clip* style = pieceClip(root(), piece, kStyleClip);
    for (int s : styles) {
      style->showFrame(s);
      p.styles.push_back(style->stageBounds());
    }
    collectHolder(piece, kChangeClip, front ? kFrontChangeRest : kBackChangeRest, styles, p.extras);
    collectHolder(piece, kHoldClip, front ? kFrontHoldIdle : kBackHoldIdle, styles, p.extras);
    for (const Rect& r : p.styles) p.all = p.all.united(r);
    for (const Rect& r : p.extras) p.all = p.all.united(r);
    // Back to the piece's plain state for the next one.
    pieceClip(root(), piece, kHoldClip)->showFrame(front ? kFrontHoldIdle : kBackHoldIdle);
    pieceClip(root(), piece, kChangeClip)->showFrame(front ? kFrontChangeRest : kBackChangeRest);
    style->showFrame(1);
    return p;
  }
};

// The centre of a piece's bounds is the centre of its style joined with whatever its change and
// hold clips draw. Each edge of that union lies between two bounds, so the centre lies in a box
// that holds the centre of every combination.
Rect centreBox(const PieceShapes& p) {
  double minLeft = p.all.x, maxRight = p.all.right(), minTop = p.all.y, maxBottom = p.all.bottom();
  double maxLeft = -1e9, minRight = 1e9, maxTop = -1e9, minBottom = 1e9;
  for (const Rect& s : p.styles) {
    maxLeft = std::max(maxLeft, s.x), minRight = std::min(minRight, s.right());
    maxTop = std::max(maxTop, s.y), minBottom = std::min(minBottom, s.bottom());
  }
  double l = (minLeft + minRight) / 2, r = (maxLeft + maxRight) / 2;
  double t = (minTop + minBottom) / 2, b = (maxTop + maxBottom) / 2;
  return {l, t, r - l, b - t};
}

TEST_F(HairLayoutTest, TheToolCentredOnAPieceTouchesNoEarlierPieceInAnyState) {
  at(kTool).showFrame(2);
  Rect hitArea = at(kToolHitArea).localBounds();
  ASSERT_FALSE(hitArea.empty());
  EXPECT_LE(std::max(hitArea.width, hitArea.height), 6) << "the hit area is a few stage units";
  EXPECT_TRUE(hitArea.contains({0, 0})) << "the hit area is at the tool's tip, its origin";

  std::vector<PieceShapes> pieces;
  for (int piece = 1; piece <= kPieceCount; ++piece) pieces.push_back(shapes(piece));
  for (int n = 1; n <= kPieceCount; ++n) {
    Rect c = centreBox(pieces[size_t(n - 1)]);
    // Wherever the centre is, the hit area around it.
    Rect reach{c.x + hitArea.x, c.y + hitArea.y, c.width + hitArea.width, c.height + hitArea.height};
    for (int m = 1; m < n; ++m)
      EXPECT_FALSE(reach.overlaps(pieces[size_t(m - 1)].all))
          << "the tool on piece " << n << " (centre within " << str(c) << ") can touch piece " << m
          << ", which reaches " << str(pieces[size_t(m - 1)].all);
  }
}

TEST_F(HairLayoutTest, EachPieceIsFoundAtItsCentreInEachOfItsStyles) {
  Clip& tool = at(kTool);
  tool.showFrame(2);
  for (int piece = 1; piece <= kPieceCount; ++piece) {
    bool front = piece <= kFrontStrands;
    Clip* style = pieceClip(root(), piece, kStyleClip);
    for (int s : front ? std::vector<int>(std::begin(kFrontFrames), std::end(kFrontFrames))
                       : std::vector<int>(std::begin(kBackFrames), std::end(kBackFrames))) {
      style->showFrame(s);
      Point centre = pieceClip(root(), piece)->stageBounds().centre();
      tool.x = centre.x;
      tool.y = centre.y;
      EXPECT_EQ(firstPieceUnder(root(), at(kToolHitArea)), piece) << "piece " << piece << ", style " << s;
    }
    style->showFrame(1);
  }
}

}  // namespace
}  // namespace plum::test
