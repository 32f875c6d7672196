// The change animations on the real figure: which one plays on which holder frame, their exact
// frames (fade-out, fade-in, cover, hand-back), what the holder's frame then shows, and what
// becomes of a fade whose animation is dropped halfway.

#include <set>
#include <string>

#include "../GameFixture.h"
#include "shell/ClientFigure.h"
#include "styling/ChangeAnimations.h"
#include "styling/HairPieces.h"
#include "styling/StylingState.h"
#include "styling/ToolTray.h"

namespace plum::test {
namespace {

// A timing: fade (out at a, in at b), cover (the wrap from frame 3) or plain; all stop and hand
// back on `end`.
struct Timing {
  Family family;
  // Frames of the animation, counted from 1. The first two matter only for a fade and are 0
  // otherwise. An animation that starts on frame 1 reaches end after end - 1 display frames.
  int a, b, end;
};
constexpr Timing fadeAt(int a, int b, int end) { return {Family::Fade, a, b, end}; }
constexpr Timing coverTo(int end) { return {Family::Cover, 0, 0, end}; }
constexpr Timing plainTo(int end) { return {Family::Plain, 0, 0, end}; }

// One row of the table: showing the odd frame of the holder starts the animation, and when that
// ends the holder stands on frame + 1 with the style clip on styleAfter.
struct Case {
  const char* what;
  int piece;
  const char* holder;
  int frame;
  Timing timing;
  int styleAfter;  // what the style clip shows once the holder has its even frame
};

// The fringe, strand 6 (one of the eight that share a set) and the back hair, every holder frame
// that carries an animation.
std::vector<Case> cases() {
  std::vector<Case> all;
  // Each tool has three odd frames, one for each length, and the next tool starts six frames on:
  // 1, 7, 13, 19. The styles go up in threes the same way. The curler at k = 1 thus plays on frame
  // 9 and leaves style 3 + 2 = 5.
  for (int k = 0; k < 3; ++k) {
    int len = k + 1;
    all.push_back({"fringe, brush", 1, kChangeClip, 1 + 2 * k, fadeAt(23, 27, 31), len});
    all.push_back({"fringe, curler", 1, kChangeClip, 7 + 2 * k, fadeAt(23, 27, 31), 3 + len});
    all.push_back({"fringe, release", 1, kChangeClip, 13 + 2 * k, plainTo(31), 6 + len});
    all.push_back({"fringe, waver", 1, kChangeClip, 19 + 2 * k, fadeAt(18, 22, 26), 9 + len});
    all.push_back({"strand 6, brush", 6, kChangeClip, 1 + 2 * k, fadeAt(23, 30, 31), len});
    all.push_back({"strand 6, curler", 6, kChangeClip, 7 + 2 * k, fadeAt(18, 25, 26), 3 + len});
    all.push_back({"strand 6, release", 6, kChangeClip, 13 + 2 * k, plainTo(30), 6 + len});
    all.push_back({"strand 6, waver", 6, kChangeClip, 19 + 2 * k, fadeAt(18, 25, 26), 9 + len});
  }
  // Nine holder frames, all ending on the same wrapped style, so unlike the tools above the wrap's
  // result does not depend on the frame it started from.
  for (int f = 1; f <= 17; f += 2) {
    all.push_back({"fringe, wrap", 1, kHoldClip, f, coverTo(32), kFrontWrapped});
    all.push_back({"strand 6, wrap", 6, kHoldClip, f, coverTo(31), kFrontWrapped});
  }
  // The back hair has a single frame for each tool, so its holder frames run 1, 3, 5, 7 and its
  // styles 1 to 4.
  all.push_back({"back hair, brush", kBackHair, kChangeClip, 1, fadeAt(23, 27, 31), 1});
  all.push_back({"back hair, curler", kBackHair, kChangeClip, 3, fadeAt(23, 27, 31), 2});
  all.push_back({"back hair, release", kBackHair, kChangeClip, 5, plainTo(31), 3});
  all.push_back({"back hair, waver", kBackHair, kChangeClip, 7, fadeAt(18, 22, 26), 4});
  for (int f : {1, 3, 5}) all.push_back({"back hair, wrap", kBackHair, kHoldClip, f, coverTo(31), kBackWrapped});
  return all;
}

class ChangeAnimationsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    walkToStyling();
    finishFirstStylingVisit();
  }
  // The clip must exist, since the pointer is dereferenced here.
  Clip& piece(int n, const char* child) { return *pieceClip(root(), n, child); }
  void frames(int n) { stage().clock().advanceFrames(n); }
  // Brings a piece to rest on a given style. Both holders go to their idle frames, which differ
  // between front strands and back hair, and settling comes last, so that no fade from an earlier
  // case on the same figure reaches into the next.
  void idle(int n, int style) {
    bool front = n <= kFrontStrands;
    piece(n, kHoldClip).showFrame(front ? kFrontHoldIdle : kBackHoldIdle);
    piece(n, kChangeClip).showFrame(front ? kFrontChangeRest : kBackChangeRest);
    piece(n, kStyleClip).showFrame(style);
    root().station<StylingState>().fades.settle(stage(), piece(n, kStyleClip));
  }
};

// Checks the content against the table of classes in both directions: every animation found in a
// holder agrees with its table entry, and every table entry is found in some holder.
TEST_F(ChangeAnimationsTest, EachHolderFrameHoldsTheAnimationOfItsClassAndHandsTheNextFrameBack) {
  std::map<std::string, const ChangeAnimation*> byClass;
  for (const ChangeAnimation& a : changeAnimations()) byClass[a.className] = &a;
  const char* holders[] = {"StrandChange1", "StrandChange", "BackHairChange", "Strand1Hold", "Strand2Hold",
                           "Strand3Hold",   "Strand4Hold",  "Strand5Hold",    "Strand6Hold", "Strand7Hold",
                           "Strand8Hold",   "Strand9Hold",  "BackHairHold"};
  std::set<std::string> placed;
  for (const char* name : holders) {
    const Symbol* holder = root().library().symbol(name);
    ASSERT_NE(holder, nullptr) << name;
    int rest = holder->frames;
    std::set<int> covered;
    for (const Placement& p : holder->placements) {
      const Symbol* anim = p.kind == Placement::Kind::Child ? root().library().symbol(p.symbol) : nullptr;
      // Placements that are not child clips, or whose class is not in the table, are other parts
      // of the holder and are passed over.
      if (!anim || !byClass.count(anim->className)) continue;
      const ChangeAnimation& a = *byClass[anim->className];
      placed.insert(a.className);
      EXPECT_EQ(p.first, p.last) << name << ": " << p.symbol << " lies on one frame";
      EXPECT_EQ(p.first % 2, 1) << name << ": " << p.symbol << " lies on an odd frame";
      EXPECT_EQ(a.handBack, p.first + 1) << name << " frame " << p.first << ": " << a.className;
      EXPECT_EQ(anim->frames, a.end) << p.symbol << " ends where its class stops it";
      EXPECT_TRUE(anim->stopsOn(a.end)) << p.symbol;
      covered.insert(p.first);
    }
    // The holder's last frames carry no animation. With 25 frames, for instance, the odd frames
    // from 1 to 23 are required.
    for (int f = 1; f < rest - 1; f += 2) EXPECT_TRUE(covered.count(f)) << name << " has an animation on frame " << f;
  }
  for (const ChangeAnimation& a : changeAnimations()) EXPECT_TRUE(placed.count(a.className)) << a.className << " is placed";
}

TEST_F(ChangeAnimationsTest, FadesCoversAndHandBacksComeOnTheirFrames) {
  for (const Case& c : cases()) {
    std::string what = std::string(c.what) + ", " + c.holder + " frame " + std::to_string(c.frame);
    bool front = c.piece <= kFrontStrands;
    // Because the old style differs from every expected result, a swap that comes too early or not
    // at all cannot go unnoticed.
    int before = front ? 13 : 5;  // a frame no animation hands back
    idle(c.piece, before);
    Clip& holder = piece(c.piece, c.holder);
    holder.showFrame(c.frame);
    Clip& style = piece(c.piece, kStyleClip);
    const Timing& t = c.timing;
    // The animation is on its frame 1 now; after n display frames it is on frame n + 1.
    for (int n = 1; n < t.end - 1; ++n) {
      // The loop stops one frame short of the end. For an end of 31 it takes 29 display frames, to
      // animation frame 30, and the single step after the loop reaches 31.
      frames(1);
      int on = n + 1;
      ASSERT_EQ(holder.currentFrame(), c.frame) << what << ": handed back early, on animation frame " << on;
      if (t.family == Family::Fade) {
        if (on < t.a) {
          EXPECT_EQ(style.alpha, 1) << what << ", frame " << on;
        }
        // Frame a itself is not checked, as the fade only starts there. For a fade at 23 and 27
        // this means full alpha up to 22, less than full on 24 to 26 and zero on 27; the rise
        // after that is left to the check at the end.
        if (on > t.a && on < t.b) {
          EXPECT_LT(style.alpha, 1) << what << ", fading out on frame " << on;
        }
        if (on == t.b) {
          EXPECT_EQ(style.alpha, 0) << what << ": the fade-in starts from nothing on frame " << on;
        }
        EXPECT_EQ(style.currentFrame(), before) << what << ": the old style stays while it fades";
      } else if (t.family == Family::Cover) {
        // A cover swaps the style on its third frame, hidden under the wrap, long before the
        // holder moves on.
        EXPECT_EQ(style.currentFrame(), on >= 3 ? c.styleAfter : before) << what << ", frame " << on;
      } else {
        EXPECT_EQ(style.currentFrame(), before) << what << ", frame " << on;
      }
    }
    frames(1);
    EXPECT_EQ(holder.currentFrame(), c.frame + 1) << what << ": hands back on frame " << t.end;
    EXPECT_EQ(style.currentFrame(), c.styleAfter) << what;
    // A fade-in may still be running when the holder hands back, so it gets 30 more frames to
    // finish.
    frames(30);
    EXPECT_EQ(style.alpha, 1) << what << ": fully visible in the end";
    EXPECT_EQ(root().station<StylingState>().fades.running(stage()), 0) << what;
  }
}

TEST_F(ChangeAnimationsTest, AHeldPieceArmsItsReleaseButtonAndTheReleaseBringsTheBraid) {
  // The wrap on a curly strand 4 at full length, released, braided at full length.
  idle(4, 4);
  at(kTool).showFrame(3);
  Point c = pieceClip(root(), 4)->stageBounds().centre();
  // The tool is put over the middle of the strand, so that applying it lands on this piece.
  at(kTool).x = c.x, at(kTool).y = c.y;
  applyHeldTool(root());
  EXPECT_EQ(piece(4, kHoldClip).currentFrame(), 7);
  // Two display frames bring the wrap to its frame 3, where the style changes. The 28 that follow
  // make 30 in all and bring it to its end on frame 31, moving the holder from 7 to 8.
  frames(2);
  EXPECT_EQ(piece(4, kStyleClip).currentFrame(), kFrontWrapped);
  frames(28);
  ASSERT_EQ(piece(4, kHoldClip).currentFrame(), 8);
  Clip* button = piece(4, kHoldClip).child("hh3_mc");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->buttonMode);
  // The button's number is one below the strand's: hh3_mc releases strand 4, as hh4_mc releases
  // strand 5 further down.
  releasePiece(root(), "hh3_mc");
  EXPECT_EQ(piece(4, kChangeClip).currentFrame(), 13);
  EXPECT_EQ(piece(4, kHoldClip).currentFrame(), kFrontHoldIdle);
  EXPECT_EQ(piece(4, kStyleClip).currentFrame(), kFrontWrapped) << "the wrap stays until the release's animation ends";
  // The release ends on frame 30, so 29 display frames finish it. Change frame 13 is the first
  // release row, which leaves style 6 + 1 = 7.
  frames(29);
  EXPECT_EQ(piece(4, kChangeClip).currentFrame(), 14);
  EXPECT_EQ(piece(4, kStyleClip).currentFrame(), 7);
}

TEST_F(ChangeAnimationsTest, ADroppedFadeLeavesItsStyleFullyVisibleAtOnce) {
  // A way to interrupt a running fade, and the frame the change clip must show straight
  // afterwards. The lambdas capture nothing, which lets them convert to plain function pointers.
  struct Drop { const char* what; void (*drop)(GameRoot&); int changeAfter; };
  const Drop drops[] = {
      {"a later tool", [](GameRoot& r) { showChange(r, 5, 19); }, 19},
      {"Reset", [](GameRoot& r) { resetAllPieces(r); }, kFrontChangeRest},
      {"a release", [](GameRoot& r) {
         // Puts the holder directly on the frame a finished wrap would leave it on, so there is
         // something to release without playing the wrap.
         pieceClip(r, 5, kHoldClip)->showFrame(2);
         releasePiece(r, "hh4_mc");
       }, 13},
  };
  for (const Drop& d : drops) {
    idle(5, 1);
    showChange(root(), 5, 9);  // the curler at length 2: fades out from frame 18
    // Twenty display frames put the animation on frame 21, three past the start of its fade-out,
    // so the style is visibly fainter but its fade-in at 25 has not begun.
    frames(20);
    Clip& style = piece(5, kStyleClip);
    ASSERT_LT(style.alpha, 0.9) << d.what << ": fading out";
    d.drop(root());
    EXPECT_EQ(piece(5, kChangeClip).currentFrame(), d.changeAfter) << d.what;
    EXPECT_EQ(style.alpha, 1) << d.what << ": fully visible at once";
    EXPECT_FALSE(root().station<StylingState>().fades.fading(stage(), style)) << d.what;
    // Longer than any of the timings above, so the dropped curler would have moved the clip from 9
    // to 10 by now if it were still alive.
    frames(60);
    EXPECT_EQ(style.alpha, 1) << d.what;
    EXPECT_NE(piece(5, kChangeClip).currentFrame(), 10) << d.what << ": the dropped animation never hands back";
  }
}

TEST_F(ChangeAnimationsTest, AFadeInTakesOverFromTheFadeOutAndRunsOnAfterTheHandBack) {
  idle(1, 1);
  showChange(root(), 1, 7);  // the fringe's curler: out at 23, in at 27, back at 31
  // The animation is now on frame 27, where the fade-in starts from zero. A count of one shows
  // that it replaced the fade-out instead of running beside it.
  frames(26);
  Clip& style = piece(1, kStyleClip);
  EXPECT_EQ(style.alpha, 0);
  EXPECT_EQ(root().station<StylingState>().fades.running(stage()), 1) << "one fade at a time on a style clip";
  // Thirty display frames in all reach frame 31: the change clip goes from 7 to 8 and the style to
  // 3 + 1 = 4, while the fade-in begun on 27 is still under way.
  frames(4);
  EXPECT_EQ(piece(1, kChangeClip).currentFrame(), 8);
  EXPECT_EQ(style.currentFrame(), 4);
  EXPECT_GT(style.alpha, 0);
  EXPECT_LT(style.alpha, 1) << "the new curls fade in";
  frames(15);
  EXPECT_EQ(style.alpha, 1);
}

TEST_F(ChangeAnimationsTest, ShowingTheFrameAChangeClipShowsRestartsNothing) {
  idle(3, 1);
  at(kTool).showFrame(2);
  Point c = pieceClip(root(), 3)->stageBounds().centre();
  at(kTool).x = c.x, at(kTool).y = c.y;
  root().playthrough.lval = 0;
  applyHeldTool(root());
  frames(10);
  applyHeldTool(root());  // the old style still shows, so the same change comes again
  EXPECT_EQ(root().playthrough.lval, 2) << "both presses count";
  // With the 10 before the second press this makes 24 display frames, so the animation is on frame
  // 25, one short of its end. Had the second press restarted it, it would be on frame 15 and the
  // next step would hand nothing back.
  frames(14);
  EXPECT_EQ(piece(3, kChangeClip).currentFrame(), 7);
  frames(1);
  EXPECT_EQ(piece(3, kChangeClip).currentFrame(), 8) << "the first animation hands back on its own frame 26";
  EXPECT_EQ(piece(3, kStyleClip).currentFrame(), 4);
}

}  // namespace
}  // namespace plum::test
