// What a press with each tool does to a hair piece: every entry of the front strands' and the
// back hair's tables, the walk over the pieces with its side limits, the fringe's wrap, the
// release buttons, Reset and the rule that lets Next lead on.
//
// The expected outcomes are worked out from the rule the tables follow (a tool acts on every look
// but its own; the brush, curler and waver start the change for their look at the strand's length;
// the wrap goes in at the hold frame of the look and length; the scissors shorten by one step),
// not copied from the tables.

#include <sstream>

#include "../GameFixture.h"
#include "shell/ClientFigure.h"
#include "styling/HairPieces.h"
#include "styling/ToolTables.h"
#include "styling/ToolTray.h"

namespace plum::test {
namespace {

// One piece's visible state after a press: the frames of its change, hold and style clips, and
// whether a side counter rose by exactly one. The defaulted comparison covers all four fields, so
// a single EXPECT_EQ also catches a tool that touched a clip it should have left alone.
struct Outcome {
  int change, hold, style;
  bool counted;
  bool operator==(const Outcome&) const = default;
};

std::string str(const Outcome& o) {
  std::ostringstream s;
  s << "change " << o.change << ", hold " << o.hold << ", style " << o.style << (o.counted ? ", counted" : ", not counted");
  return s.str();
}

// Indexed by dragged-tool frame minus 2, so only frames 2 to 6 may be looked up here.
const char* kToolNames[] = {"curler", "wrap", "waver", "brush", "scissors"};

// A front strand at `style` (1..12), idle, after one press with dragged-tool frame `toolFrame`.
Outcome frontRule(int style, int toolFrame) {
  // The twelve styles are four looks of three lengths each, with look counted from 0 and length
  // from 1. Style 8 gives look 7 / 3 = 2 and length 7 % 3 + 1 = 2.
  int look = (style - 1) / 3, length = (style - 1) % 3 + 1;
  Outcome idle{kFrontChangeRest, kFrontHoldIdle, style, false};
  // Each length has its own start frame, two apart. The waver at length 3 starts at 19 + 2 * 2 =
  // 23. The style stays as it was, because the press only starts the change.
  auto change = [&](int first) { return Outcome{first + 2 * (length - 1), kFrontHoldIdle, style, true}; };
  switch (toolFrame) {
    case 2: return look == 1 ? idle : change(7);
    // Look 2 is the wrap's own and has no hold frames, so look 3 moves down into the third group;
    // hence the min. Style 5 (look 1, length 2) goes in at 2 * (3 + 2) - 1 = 9, and style 12 at 2
    // * (6 + 3) - 1 = 17.
    case 3: return look == 2 ? idle : Outcome{kFrontChangeRest, 2 * (3 * std::min(look, 2) + length) - 1, style, true};
    case 4: return look == 3 ? idle : change(19);
    case 5: return look == 0 ? idle : change(1);
    // Adding one stays within the look because length 3 is ruled out first: style 5 becomes 6,
    // while 6 stays 6 instead of turning into style 7 of the next look. A cut shows at once and is
    // not counted.
    case 6: return length == 3 ? idle : Outcome{kFrontChangeRest, kFrontHoldIdle, style + 1, false};
  }
  return idle;
}

// The back hair at `style` (1..4); it has no length and no counter.
Outcome backRule(int style, int toolFrame) {
  // With no lengths, each style is a look of its own. The scissors, frame 6, have no case below
  // and so fall through to idle.
  int look = style - 1;
  Outcome idle{kBackChangeRest, kBackHoldIdle, style, false};
  auto change = [&](int f) { return Outcome{f, kBackHoldIdle, style, false}; };
  switch (toolFrame) {
    case 2: return look == 1 ? idle : change(3);
    // Hold frames again skip the wrap's own look: styles 1, 2 and 4 go in at 1, 3 and 5.
    case 3: return look == 2 ? idle : Outcome{kBackChangeRest, look == 0 ? 1 : look == 1 ? 3 : 5, style, false};
    case 4: return look == 3 ? idle : change(7);
    case 5: return look == 0 ? idle : change(1);
  }
  return idle;
}

class HairToolsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    walkToStyling();
    finishFirstStylingVisit();
    // Getting to the styling screen goes through clicks and animations, so the log is emptied
    // last; the sound counts then cover only what a test does.
    devices_.audio.clear();
  }
  Clip& piece(int n, const char* child) { return *pieceClip(root(), n, child); }
  Clip& tool() { return at(kTool); }
  // Holds the tool showing `frame` with its tip on the centre of piece `n`.
  void aimAt(int n, int frame) {
    tool().showFrame(frame);
    Point c = pieceClip(root(), n)->stageBounds().centre();
    tool().x = c.x;
    tool().y = c.y;
  }
  // Calls the tool code directly, without a pointer event. The aim uses the piece's bounds as they
  // are now, so put the piece in its state with setPiece before pressing.
  void press(int n, int frame) {
    aimAt(n, frame);
    applyHeldTool(root());
  }
  // A piece idle on `style`, nothing held, nothing changing.
  void setPiece(int n, int style) {
    // Front strands and the back hair rest on different frames, so the piece number picks the
    // pair. The side counters are left alone; a test that depends on them must set them itself.
    bool front = n <= kFrontStrands;
    piece(n, kHoldClip).showFrame(front ? kFrontHoldIdle : kBackHoldIdle);
    piece(n, kChangeClip).showFrame(front ? kFrontChangeRest : kBackChangeRest);
    piece(n, kStyleClip).showFrame(style);
  }
  // Passing the same value twice makes `counted` false. Tests do that where the counter is checked
  // separately or plays no part.
  Outcome outcome(int n, double counterBefore, double counterAfter) {
    return {piece(n, kChangeClip).currentFrame(), piece(n, kHoldClip).currentFrame(), piece(n, kStyleClip).currentFrame(),
            counterAfter == counterBefore + 1};
  }
  // Starts asked for, also those the mixer had no free channel for.
  int sounds(const char* name) {
    int n = 0;
    for (const auto& s : devices_.audio.starts()) n += s.name == name;
    return n;
  }
};

TEST_F(HairToolsTest, EveryEntryOfTheFrontTableOnALeftAndARightStrand) {
  // One strand from each side: 4 counts in lval and 8 in rval. The counter is bound by reference,
  // so zeroing it below changes the playthrough itself.
  for (int strand : {4, 8}) {
    double& counter = strand == 4 ? root().playthrough.lval : root().playthrough.rval;
    for (int style = 1; style <= 12; ++style)
      for (int toolFrame = 2; toolFrame <= 6; ++toolFrame) {
        setPiece(strand, style);
        // Zeroed before each press, since counted presses would otherwise add up until the side
        // reached its limit and the strand stopped taking tools.
        counter = 0;
        devices_.audio.clear();
        press(strand, toolFrame);
        Outcome want = frontRule(style, toolFrame), got = outcome(strand, 0, counter);
        EXPECT_EQ(got, want) << "strand " << strand << ", style " << style << ", " << kToolNames[toolFrame - 2]
                             << ": expected " << str(want) << ", got " << str(got);
        EXPECT_EQ(sounds("btn"), 1) << "a press on a piece answers with the roll-over sound";
        // Among the expected outcomes only a cut alters the style at once, so a changed style
        // marks it. From style 2 the strand goes to 3 and the tool to frame 8; from style 3 there
        // is nothing left to cut and the tool stays on 6.
        bool cut = toolFrame == 6 && want.style != style;
        EXPECT_EQ(tool().currentFrame(), cut ? 8 : toolFrame) << "the scissors snip only when they cut";
      }
  }
}

TEST_F(HairToolsTest, EveryEntryOfTheBackHairTable) {
  for (int style = 1; style <= 4; ++style)
    for (int toolFrame = 2; toolFrame <= 6; ++toolFrame) {
      setPiece(kBackHair, style);
      root().playthrough.lval = root().playthrough.rval = 0;
      press(kBackHair, toolFrame);
      // The equal counter values keep `counted` false, as backRule expects; the sum below is what
      // proves that neither side moved.
      Outcome want = backRule(style, toolFrame), got = outcome(kBackHair, 0, 0);
      EXPECT_EQ(got, want) << "back hair, style " << style << ", " << kToolNames[toolFrame - 2] << ": expected "
                           << str(want) << ", got " << str(got);
      EXPECT_EQ(root().playthrough.lval + root().playthrough.rval, 0) << "the back hair counts on no side";
      EXPECT_EQ(tool().currentFrame(), toolFrame) << "the scissors never cut the back hair";
    }
}

TEST_F(HairToolsTest, FramesOutsideTheStylesTakeNoTool) {
  // These style frames lie beyond the ones the tables cover, 1 to 12 for a front strand and 1 to 4
  // for the back hair, so the piece must come out exactly as it went in.
  struct Case { const char* what; int piece; int style; };
  const Case cases[] = {{"wet, before the whole-hair step", 3, 13}, {"in the wrap", 6, kFrontWrapped},
                        {"the back hair in its wrap", kBackHair, kBackWrapped}};
  for (const Case& c : cases)
    for (int toolFrame = 2; toolFrame <= 6; ++toolFrame) {
      setPiece(c.piece, c.style);
      root().playthrough.lval = root().playthrough.rval = 0;
      press(c.piece, toolFrame);
      bool front = c.piece <= kFrontStrands;
      Outcome want{front ? kFrontChangeRest : kBackChangeRest, front ? kFrontHoldIdle : kBackHoldIdle, c.style, false};
      // The cases mix strands and the back hair, so both counters are summed: one count on either
      // side turns `counted` true and fails the comparison.
      Outcome got = outcome(c.piece, 0, root().playthrough.lval + root().playthrough.rval);
      EXPECT_EQ(got, want) << c.what << ", " << kToolNames[toolFrame - 2] << ": got " << str(got);
    }
}

TEST_F(HairToolsTest, ToolsThatChangeNoHairStillAnswerOnAPieceAndNothingAnswersBesideTheHair) {
  struct Case { const char* what; int frame; bool onHair; int sounds; };
  const Case cases[] = {
      {"the dryer on a strand", 9, true, 1},
      {"the scissors at work on a strand", 8, true, 1},
      {"the curler beside the hair", 2, false, 0},
  };
  for (const Case& c : cases) {
    setPiece(5, 1);
    devices_.audio.clear();
    aimAt(5, c.frame);
    // Moved only after aimAt, which would otherwise put the tool back on the strand. The curler
    // keeps its hit area here, so the silence comes from its position.
    if (!c.onHair) tool().x = 60, tool().y = 300;
    applyHeldTool(root());
    EXPECT_EQ(sounds("btn"), c.sounds) << c.what;
    EXPECT_EQ(piece(5, kStyleClip).currentFrame(), 1) << c.what;
    EXPECT_EQ(piece(5, kChangeClip).currentFrame(), kFrontChangeRest) << c.what;
  }
  tool().showFrame(7);  // nothing in hand: no hit area, no sound
  devices_.audio.clear();
  applyHeldTool(root());
  EXPECT_EQ(sounds("btn"), 0);
}

TEST_F(HairToolsTest, APressGoesToTheFirstPieceUnderTheToolEvenWhenItHasNothingToDo) {
  // Strand 2's centre lies over the back hair too; strand 2 is curly already.
  setPiece(2, 4);
  setPiece(kBackHair, 1);
  // Style 4 is look 1, the curler's own, so strand 2 has nothing to do. The walk must still stop
  // there; if it went on, the back hair on style 1 would start its change at frame 3.
  press(2, 2);
  EXPECT_EQ(piece(2, kChangeClip).currentFrame(), kFrontChangeRest);
  EXPECT_EQ(piece(kBackHair, kChangeClip).currentFrame(), kBackChangeRest) << "the back hair under strand 2 stays";
  EXPECT_EQ(root().playthrough.lval, 0);
}

TEST_F(HairToolsTest, ASideAtItsLimitLetsThePressGoOnToTheBackHair) {
  root().playthrough.lval = root().playthrough.rval = 0;
  // Four strands that all count on the left, each at style 1, so each waver press starts at frame
  // 19 and adds one. That brings lval to 4, the limit the next press runs into.
  for (int strand : {2, 3, 4, 5}) {
    setPiece(strand, 1);
    press(strand, 4);
    EXPECT_EQ(piece(strand, kChangeClip).currentFrame(), 19) << "strand " << strand;
  }
  EXPECT_EQ(root().playthrough.lval, 4);
  setPiece(3, 1);
  setPiece(kBackHair, 1);
  press(3, 4);
  EXPECT_EQ(piece(3, kChangeClip).currentFrame(), kFrontChangeRest) << "the left side is at its limit";
  EXPECT_EQ(piece(kBackHair, kChangeClip).currentFrame(), 7) << "the back hair under strand 3 takes the waver";
  EXPECT_EQ(root().playthrough.lval, 4);
  // Pressed while lval is still 4: a limit shared by both sides would refuse this strand.
  setPiece(7, 1);
  press(7, 4);
  EXPECT_EQ(piece(7, kChangeClip).currentFrame(), 19) << "the right side counts on its own";
  EXPECT_EQ(root().playthrough.rval, 1);
}

TEST_F(HairToolsTest, TheFringeTakesTheWrapOnlyWhileStrandsTwoAndSixAreBothInTheirs) {
  // Odd hold frames are a wrap going in and the even frame after each is the wrap held, so 2 and 3
  // stand for the two stages. Either stage on both strands is enough; one strand alone is not.
  struct Step { const char* what; int hold2, hold6; int fringeHold; };
  const Step steps[] = {
      {"neither wrapped", kFrontHoldIdle, kFrontHoldIdle, kFrontHoldIdle},
      {"only strand 2 wrapped", 2, kFrontHoldIdle, kFrontHoldIdle},
      {"only strand 6 going in", kFrontHoldIdle, 3, kFrontHoldIdle},
      {"strand 2 held, strand 6 going in", 2, 3, 1},
  };
  for (const Step& s : steps) {
    // Puts the fringe back to idle at style 1 for each step, so an accepted wrap shows as hold
    // frame 1 and a refusal as the idle frame.
    setPiece(1, 1);
    piece(2, kHoldClip).showFrame(s.hold2);
    piece(6, kHoldClip).showFrame(s.hold6);
    press(1, 3);
    EXPECT_EQ(piece(1, kHoldClip).currentFrame(), s.fringeHold) << s.what;
  }
}

TEST_F(HairToolsTest, AReleaseGivesTheBraidAtTheHeldLengthAndOnlyStrandsOneToThreeSoundIt) {
  struct Case { int piece; int held; int change; bool sound; };
  // For front strands the held frame gives the length: half of it, less one, modulo 3. Frame 10
  // gives 4 % 3 = 1, the second length, so the braid starts at 13 + 2 * 1 = 15. The look held
  // before does not matter: frames 4, 10 and 16 all lead to 15.
  const Case cases[] = {
      {1, 2, 13, true},  {2, 10, 15, true}, {3, 18, 17, true}, {4, 8, 13, false},  {5, 4, 15, false},
      {6, 12, 17, false}, {7, 14, 13, false}, {8, 16, 15, false}, {9, 6, 17, false}, {kBackHair, 4, 5, false},
  };
  for (const Case& c : cases) {
    bool front = c.piece <= kFrontStrands;
    setPiece(c.piece, front ? kFrontWrapped : kBackWrapped);
    piece(c.piece, kHoldClip).showFrame(c.held);
    const char* button = kPieceInfo[c.piece - 1].releaseButton;
    // An assertion and not an expectation, because the next line uses the pointer.
    ASSERT_NE(piece(c.piece, kHoldClip).child(button), nullptr) << "piece " << c.piece << " shows " << button;
    EXPECT_TRUE(piece(c.piece, kHoldClip).child(button)->buttonMode) << button << " takes the hand pointer";
    root().playthrough.lval = root().playthrough.rval = 2;
    devices_.audio.clear();
    releasePiece(root(), button);
    EXPECT_EQ(piece(c.piece, kChangeClip).currentFrame(), c.change) << button;
    EXPECT_EQ(piece(c.piece, kHoldClip).currentFrame(), front ? kFrontHoldIdle : kBackHoldIdle) << button;
    EXPECT_EQ(sounds("btn"), c.sound ? 1 : 0) << button;
    EXPECT_EQ(root().playthrough.lval + root().playthrough.rval, 4) << "a release touches no counter";
  }
  // A button pressed while its piece is not held: the sound of strands 1 to 3, nothing else.
  setPiece(2, 5);
  // Frame 3 is a wrap still going in, so the release must not cut it short.
  piece(2, kHoldClip).showFrame(3);
  devices_.audio.clear();
  releasePiece(root(), "hh1_mc");
  EXPECT_EQ(piece(2, kHoldClip).currentFrame(), 3);
  EXPECT_EQ(piece(2, kChangeClip).currentFrame(), kFrontChangeRest);
  EXPECT_EQ(sounds("btn"), 1);
  releasePiece(root(), "hh10_mc");
  releasePiece(root(), "");
  // The log was not cleared after the press before, so the count of 1 is that earlier sound.
  EXPECT_EQ(sounds("btn"), 1) << "other names do nothing";
}

TEST_F(HairToolsTest, ResetSmoothsEveryPieceAndKeepsTheRightCounter) {
  for (int n = 1; n <= kPieceCount; ++n) {
    // Style 8 is look 2 at length 2, so coming back to style 1 shows that Reset undoes a cut as
    // well as a look.
    setPiece(n, n <= kFrontStrands ? 8 : 3);
    // Odd pieces are left with a wrap going in and even ones with it held, so Reset has to clear
    // both stages.
    piece(n, kHoldClip).showFrame(n % 2 ? 5 : 4);
  }
  // Strand 4 is also in the middle of a change, which Reset must bring to rest.
  piece(4, kChangeClip).showFrame(9);
  root().playthrough.lval = 3;
  root().playthrough.rval = 4;
  devices_.audio.clear();
  resetAllPieces(root());
  for (int n = 1; n <= kPieceCount; ++n) {
    bool front = n <= kFrontStrands;
    EXPECT_EQ(outcome(n, 0, 0), (Outcome{front ? kFrontChangeRest : kBackChangeRest, front ? kFrontHoldIdle : kBackHoldIdle,
                                         1, false}))
        << "piece " << n;
  }
  EXPECT_EQ(root().playthrough.lval, 0);
  EXPECT_EQ(root().playthrough.rval, 4) << "Reset leaves the right side's count";
  EXPECT_EQ(sounds("btn"), 1);
  EXPECT_TRUE(at(kScreenWipe).isPlaying()) << "the screen wipe plays";
  EXPECT_TRUE(hairFinished(root()));
}

TEST_F(HairToolsTest, TheHairIsFinishedOnlyWhileNoPieceIsHeldOrGoingIn) {
  EXPECT_TRUE(hairFinished(root()));
  struct Case { int piece; int hold; };
  // Takes in the first and last front hold frames, 1 and 18, and for the back hair both a wrap
  // going in (3) and one held (6).
  const Case cases[] = {{1, 1}, {5, 8}, {9, 18}, {kBackHair, 3}, {kBackHair, 6}};
  for (const Case& c : cases) {
    piece(c.piece, kHoldClip).showFrame(c.hold);
    EXPECT_FALSE(hairFinished(root())) << "piece " << c.piece << " on hold frame " << c.hold;
    // Put back to idle before the next case, so each failure to finish is down to a single piece.
    piece(c.piece, kHoldClip).showFrame(c.piece <= kFrontStrands ? kFrontHoldIdle : kBackHoldIdle);
  }
  EXPECT_TRUE(hairFinished(root()));
}

}  // namespace
}  // namespace plum::test
