#pragma once
// The client answers what the child does: a short face, a sound and a little burst by her head,
// then back to her resting face. Each kind of thing the child does has a few answers, given in
// turn, so the same kind twice never answers the same way. Between answers she blinks now and
// then (at seeded times, so a run can be played again) and her eyes follow the finger.
//
// Her answers are drawn over her face by the clip `answer_mc`, which the head holds on its
// resting faces only (1, and the make-up faces 4 to 6) and the washing figure on its frames 1 to
// 5. The head's other faces (2 wary of the scissors, 3 laughing at the dryer and the tools) are
// faces of their own: there is no `answer_mc` on them, so an answer never covers them and only
// its sound and its burst are seen and heard.
//
// Some answers move her too: the shower makes her shake her head, and a new dress, cap or jewel
// makes her turn on the spot. Each movement ends exactly where it began, and gives way at once to
// whatever places her: a screen's entry, or a screen placing the figure (placeFigure) in the
// middle of a turn, finds her back where she turned from before it places her.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "ClientFigure.h"

#include "platform/core/Clock.h"
#include "platform/core/Geometry.h"
#include "platform/core/Tweens.h"

namespace plum {

class Clip;
class GameRoot;

/// What the child has just done.
enum class ClientEvent { Shampoo, Lather, Shower, Towel, Curl, Wave, Ribbon, Cut, Dye, Makeup, Dress, End };
inline constexpr int kClientEventCount = 12;

/// The frames of `answer_mc`.
enum class Face : int { Rest = 1, EyesShut = 2, Gasp = 3, Smile = 4, Surprise = 5, LookUp = 6, Blink = 7, Splutter = 8 };

/// The frames of `burst_mc` that start its little runs (each plays 17 frames and rests empty).
enum class Burst : int { None = 0, Hearts = 2, Notes = 20, Pop = 38, Stars = 56, Bubbles = 74 };

/// How she moves with an answer: not at all, a shake of her head (the washing figure's), or a
/// turn on the spot (the client figure, where she stands).
enum class Move { None, Shake, Turn };

/// One answer: `face` at once, `then` from half way (Rest: `face` all along), back to her
/// resting face after `ms`; `sound` (empty for a dye: the dye's own sound), a burst, and how
/// she moves.
struct ClientAnswer {
  Face face;
  Face then;
  const char* sound;
  int ms;
  Burst burst;
  Move move = Move::None;
};

/// The answers to one kind of event, in the order they are given.
std::span<const ClientAnswer> answersTo(ClientEvent event);
/// The answer given the `turn`-th time (counted from 0) that `event` happens: the kind's
/// answers in turn, round and round.
const ClientAnswer& chooseAnswer(ClientEvent event, int turn);

class ClientAnswers {
 public:
  // Her idle blinks come this many milliseconds apart (uniformly between the two), each as long as kBlinkMs.
  static constexpr int kBlinkEarliestMs = 2500;
  static constexpr int kBlinkLatestMs = 5000;
  static constexpr int kBlinkMs = 150;
  /// How far her irises may move from the middle of her eyes, in the figure's units.
  static constexpr double kGazeX = 3.5;
  static constexpr double kGazeY = 1.5;
  /// Her head's shake: this long, swinging at most this far to each side (figure units), twice.
  static constexpr double kShakeSeconds = 0.4;
  static constexpr double kShakeX = 6;
  /// A turn on the spot takes this long for each half (to her mirrored look, and back).
  static constexpr double kTwirlHalfSeconds = 0.5;  // the end screen's twirl
  static constexpr double kTurnHalfSeconds = 0.25;  // a turn to show what she was given to wear

  /// `seed` gives the blinks their times; the game's own random draws are left alone.
  ClientAnswers(GameRoot& root, uint32_t seed) : root_(root), blinks_(seed ^ 0x5eedb11cu) {}
  ~ClientAnswers();
  ClientAnswers(const ClientAnswers&) = delete;
  ClientAnswers& operator=(const ClientAnswers&) = delete;

  /// Starts her idle life: the blinks, and her eyes following the pointer. Once, at launch.
  void start();
  /// She answers `event`; for a dye, `dye` (1..6) names the colour whose sound plays.
  void answer(ClientEvent event, int dye = 0);
  /// The end screen's happy twirl: the figure turns round once on the spot in a second; a twirl
  /// asked for while she turns is not started. False when none started.
  bool twirl();
  /// Her own face and eyes straight ahead, and a twirl ended where the end screen put her, at
  /// once: for the saved picture of her finished look.
  void settle();
  /// Ends a turn or a twirl at once, with the figure where she turned from; nothing when she
  /// is not turning. placeFigure calls it before it places her.
  void endTurn();
  /// Ends every movement of hers at once where it began (a turn, a shake): a screen is entered.
  void stopMoving();

  /// How many times `event` has been answered in this run.
  int answered(ClientEvent event) const { return turns_[size_t(event)]; }

 private:
  void showFace(Face face);
  void scheduleBlink();
  void blink();
  void follow(Point stagePoint);
  void setGaze(double dx, double dy);
  // Turns the figure round on the spot from `rest`, each half in `halfSeconds`; with
  // `stillBackdrop`, her own backdrop gives way to the screen's still copy while she turns.
  void turn(FigurePlacement rest, double halfSeconds, bool stillBackdrop);
  void halfTurn(double from, double to);
  bool turning() const { return turn_.has_value(); }
  void shake();
  void endShake();

  GameRoot& root_;
  std::mt19937 blinks_;
  std::array<int, kClientEventCount> turns_{};
  Clock::TimerId thenTimer_ = 0, restTimer_ = 0, blinkTimer_ = 0, twirlTimer_ = 0;
  Face shown_ = Face::Rest;
  std::array<Tweens::TweenId, 2> twirlTweens_{};  // her width and her x while she turns
  struct Turn {
    FigurePlacement rest;  // where she turns from, and is again at the end
    double halfSeconds;
    bool stillBackdrop;
  };
  std::optional<Turn> turn_;  // while she turns
  struct Shaken {
    std::weak_ptr<Clip> part;
    double x;  // where it began
    Tweens::TweenId tween;
  };
  std::vector<Shaken> shaken_;  // the parts of her head of the last shake
};

}  // namespace plum
