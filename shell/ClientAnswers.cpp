#include "ClientAnswers.h"

#include <algorithm>
#include <cmath>

#include "ClientFigure.h"
#include "Clients.h"
#include "GameRoot.h"

namespace plum {

namespace {

using F = Face;
using B = Burst;

// Every kind has at least two answers, each unlike the one before it, so that doing the same
// thing again gets a new answer. Faces that would cover her lips (a gasp, a smile) are kept off
// the make-up and dressing answers, where the colour just put on them must stay in sight.
constexpr ClientAnswer kShampoo[] = {
    {F::EyesShut, F::Rest, "mm", 900, B::Bubbles},
    {F::Smile, F::Rest, "giggle", 900, B::Bubbles},
};
constexpr ClientAnswer kLather[] = {
    {F::EyesShut, F::Smile, "giggle", 1000, B::Bubbles},
    {F::Smile, F::EyesShut, "mm", 1000, B::Bubbles},
};
// The first splash makes her splutter and shake her head.
constexpr ClientAnswer kShower[] = {
    {F::Splutter, F::EyesShut, "splutter", 1000, B::Bubbles, Move::Shake},
    {F::Gasp, F::Splutter, "splutter", 1000, B::None},
};
constexpr ClientAnswer kTowel[] = {
    {F::Smile, F::Rest, "mm", 900, B::Hearts},
    {F::EyesShut, F::Smile, "giggle", 900, B::Stars},
};
constexpr ClientAnswer kCurl[] = {
    {F::Smile, F::EyesShut, "giggle", 900, B::Hearts},
    {F::EyesShut, F::Rest, "mm", 800, B::Stars},
    {F::Surprise, F::Smile, "sparkle", 900, B::Hearts},
};
constexpr ClientAnswer kWave[] = {
    {F::EyesShut, F::Smile, "mm", 900, B::Hearts},
    {F::Smile, F::Rest, "sparkle", 800, B::Stars},
    {F::Surprise, F::Smile, "giggle", 900, B::Hearts},
};
constexpr ClientAnswer kRibbon[] = {
    {F::Smile, F::EyesShut, "giggle", 900, B::Notes},
    {F::EyesShut, F::Smile, "giggle", 900, B::Hearts},
};
constexpr ClientAnswer kCut[] = {
    {F::Surprise, F::Smile, "gasp", 1000, B::Pop},
    {F::Gasp, F::Smile, "gasp", 1000, B::Pop},
    {F::Surprise, F::EyesShut, "giggle", 1000, B::Pop},
};
// No sound of its own: each dye has its own.
constexpr ClientAnswer kDye[] = {
    {F::Gasp, F::LookUp, "", 1400, B::Stars},
    {F::LookUp, F::Smile, "", 1400, B::Stars},
    {F::Surprise, F::LookUp, "", 1400, B::Hearts},
};
constexpr ClientAnswer kMakeup[] = {
    {F::Blink, F::Rest, "sparkle", 400, B::Stars},
    {F::EyesShut, F::Rest, "mm", 800, B::Hearts},
    {F::LookUp, F::Rest, "giggle", 800, B::Stars},
};
// Something new to wear: she turns to show it off, or looks up at it.
constexpr ClientAnswer kDress[] = {
    {F::EyesShut, F::Rest, "giggle", 900, B::Hearts, Move::Turn},
    {F::Blink, F::LookUp, "sparkle", 900, B::Stars},
    {F::LookUp, F::EyesShut, "mm", 900, B::Hearts, Move::Turn},
};
constexpr ClientAnswer kEnd[] = {
    {F::EyesShut, F::Rest, "giggle", 1200, B::Hearts},
    {F::EyesShut, F::Blink, "mm", 1200, B::Stars},
};

// In the order of ClientEvent.
constexpr std::span<const ClientAnswer> kAnswers[kClientEventCount] = {
    kShampoo, kLather, kShower, kTowel, kCurl, kWave, kRibbon, kCut, kDye, kMakeup, kDress, kEnd,
};

// Where her face and her bursts are: the client figure's, else the washing figure's.
constexpr const char* kFaces[] = {"mainmodelMC_mc/headmc/answer_mc", "mainmodel_mc/answer_mc"};
constexpr const char* kFigureFace = "mainmodelMC_mc/headmc/answer_mc";
constexpr const char* kBursts[] = {"mainmodelMC_mc/burst_mc", "mainmodel_mc/burst_mc"};
// Her irises: on her calm face, and the lenses of her make-up face.
constexpr const char* kIrises[] = {"mainmodelMC_mc/headmc/pupils_mc", "mainmodelMC_mc/headmc/mainMc/eye/eyelense"};
// The middle between her eyes, in the figure's space.
constexpr Point kEyesAt{400, 160};
// How far from her eyes (in stage units) the finger must be for her to look all the way at it.
constexpr double kGazeReach = 150;
// Looking up at her hair.
constexpr double kLookUpY = -2.5;
// The end screen's still copy of her backdrop, behind her while she twirls.
constexpr const char* kStillBackdrop = "twirlbg_mc";
// A turn: two half turns, the figure's width flipping through nothing about her middle.
constexpr double kFigureMiddle = 400;
// The washing figure's head, which shakes as one: her face, the answer's face over it, her hair
// and, on the shower's frame, the rinse's foam and tangles on her hair. None of them is hit
// tested, and each comes back to where it was.
constexpr const char* kWashHead[] = {"mainmodel_mc/face_mc", "mainmodel_mc/answer_mc", "mainmodel_mc/hair_mc",
                                     "mainmodel_mc/sh2"};

Clip* firstFound(GameRoot& root, std::span<const char* const> paths) {
  for (const char* p : paths)
    if (Clip* c = root.find(p)) return c;
  return nullptr;
}

}  // namespace

std::span<const ClientAnswer> answersTo(ClientEvent event) { return kAnswers[size_t(event)]; }

const ClientAnswer& chooseAnswer(ClientEvent event, int turn) {
  std::span<const ClientAnswer> list = answersTo(event);
  return list[size_t(std::max(turn, 0)) % list.size()];
}

ClientAnswers::~ClientAnswers() {
  for (Clock::TimerId t : {thenTimer_, restTimer_, blinkTimer_, twirlTimer_}) root_.stage().clock().cancel(t);
}

void ClientAnswers::start() {
  scheduleBlink();
  root_.stage().addHandler(PointerEventType::Move, "clientEyes", [this](const PointerEvent&) {
    follow(root_.stage().pointer());
  });
}

void ClientAnswers::showFace(Face face) {
  shown_ = face;
  if (Clip* c = firstFound(root_, kFaces)) c->showFrame(int(face));
  if (face == Face::LookUp) setGaze(0, kLookUpY);
  else follow(root_.stage().pointer());
}

void ClientAnswers::answer(ClientEvent event, int dye) {
  const ClientAnswer& a = chooseAnswer(event, turns_[size_t(event)]++);
  std::string sound = a.sound;
  if (sound.empty() && dye >= 1 && dye <= 6) sound = "dye" + std::to_string(dye);
  sound += clientVoiceSuffix(root_, sound);  // in the chosen client's own voice
  if (!sound.empty()) root_.sound().answersound(sound);
  if (a.burst != Burst::None)
    if (Clip* b = firstFound(root_, kBursts)) b->playFrom(int(a.burst));
  Clock& clock = root_.stage().clock();
  clock.cancel(thenTimer_);
  clock.cancel(restTimer_);
  showFace(a.face);
  if (a.then != Face::Rest) thenTimer_ = clock.after(a.ms / 2.0, [this, then = a.then] { showFace(then); });
  restTimer_ = clock.after(a.ms, [this] { showFace(Face::Rest); });
  if (a.move == Move::Shake) shake();
  // She turns where she stands; a turn asked for while she turns leaves that one going.
  if (a.move == Move::Turn)
    if (Clip* figure = root_.figure(); figure && !turning())
      turn({figure->x, figure->y, figure->scaleY}, kTurnHalfSeconds, false);
}

void ClientAnswers::scheduleBlink() {
  const uint32_t span = kBlinkLatestMs - kBlinkEarliestMs + 1;
  // The generator's own numbers, not a distribution's: the page and the desktop blink alike.
  const double wait = kBlinkEarliestMs + double(blinks_() % span);
  blinkTimer_ = root_.stage().clock().after(wait, [this] { blink(); });
}

void ClientAnswers::blink() {
  // Only a resting face blinks; on the washing screen her eyes are shut already.
  if (shown_ == Face::Rest)
    if (Clip* face = root_.find(kFigureFace)) {
      face->showFrame(int(Face::Blink));
      shown_ = Face::Blink;
      restTimer_ = root_.stage().clock().after(kBlinkMs, [this] {
        if (shown_ == Face::Blink) showFace(Face::Rest);
      });
    }
  scheduleBlink();
}

void ClientAnswers::follow(Point p) {
  if (shown_ == Face::LookUp) return;
  Clip* head = root_.find(kFigureHead);
  if (!head) return;
  Point eyes = head->stageTransform().apply(kEyesAt);
  double dx = p.x - eyes.x, dy = p.y - eyes.y;
  double length = std::hypot(dx, dy);
  if (!(length > 0)) return setGaze(0, 0);
  double reach = std::min(1.0, length / kGazeReach);
  setGaze(dx / length * reach * kGazeX, dy / length * reach * kGazeY);
}

void ClientAnswers::setGaze(double dx, double dy) {
  for (const char* path : kIrises)
    if (Clip* iris = root_.find(path)) {
      iris->x = std::clamp(dx, -kGazeX, kGazeX);
      iris->y = std::clamp(dy, kLookUpY, kGazeY);
    }
}

bool ClientAnswers::twirl() {
  if (!root_.figure() || turning()) return false;
  turn(kEndPlacement, kTwirlHalfSeconds, true);
  return true;
}

void ClientAnswers::turn(FigurePlacement rest, double halfSeconds, bool stillBackdrop) {
  turn_ = Turn{rest, halfSeconds, stillBackdrop};
  // Her backdrop is part of her and would turn with her: while she turns it is see-through, and
  // the screen's copy of it, which stands still behind her, shows instead.
  if (stillBackdrop) {
    if (Clip* backdrop = root_.find(kFigureBackdrop)) backdrop->alpha = 0;
    root_.setVisible(kStillBackdrop, true);
  }
  halfTurn(1, -1);
  twirlTimer_ = root_.stage().clock().after(halfSeconds * 1000, [this, halfSeconds] {
    halfTurn(-1, 1);
    twirlTimer_ = root_.stage().clock().after(halfSeconds * 1000, [this] { endTurn(); });
  });
}

void ClientAnswers::halfTurn(double from, double to) {
  Clip* figure = root_.figure();
  if (!figure || !turn_) return;
  Tweens& tweens = root_.stage().tweens();
  double now = root_.stage().clock().now();
  std::shared_ptr<Clip> f = figure->shared_from_this();
  const FigurePlacement& rest = turn_->rest;
  const double seconds = turn_->halfSeconds;
  twirlTweens_[0] =
      tweens.start(f, TweenProperty::ScaleX, rest.scale * from, rest.scale * to, seconds, Easing::Linear, now);
  // Turning about her middle: x moves as the width flips, so she stays where she stands.
  const double middle = rest.scale * kFigureMiddle;
  twirlTweens_[1] = tweens.start(f, TweenProperty::X, rest.x + middle * (1 - from), rest.x + middle * (1 - to),
                                 seconds, Easing::Linear, now);
}

void ClientAnswers::endTurn() {
  if (!turn_) return;
  const Turn ended = *turn_;
  turn_.reset();
  root_.stage().clock().cancel(twirlTimer_);
  twirlTimer_ = 0;
  for (Tweens::TweenId& t : twirlTweens_) {
    root_.stage().tweens().stop(t);
    t = 0;
  }
  placeFigure(root_, ended.rest);
  if (ended.stillBackdrop) {
    if (Clip* backdrop = root_.find(kFigureBackdrop)) backdrop->alpha = 1;
    root_.setVisible(kStillBackdrop, false);
  }
}

void ClientAnswers::shake() {
  endShake();
  Tweens& tweens = root_.stage().tweens();
  const double now = root_.stage().clock().now();
  for (const char* path : kWashHead)
    if (Clip* part = root_.find(path)) {
      std::shared_ptr<Clip> p = part->shared_from_this();
      // A wobble swings to both sides of where it began and ends there.
      shaken_.push_back(
          {p, part->x, tweens.start(p, TweenProperty::X, part->x, part->x + kShakeX, kShakeSeconds, Easing::Wobble, now)});
    }
}

void ClientAnswers::endShake() {
  Tweens& tweens = root_.stage().tweens();
  for (const Shaken& s : shaken_)
    if (tweens.running(s.tween)) {
      tweens.stop(s.tween);
      if (auto part = s.part.lock()) part->x = s.x;
    }
  shaken_.clear();
}

void ClientAnswers::stopMoving() {
  endTurn();
  endShake();
}

void ClientAnswers::settle() {
  Clock& clock = root_.stage().clock();
  clock.cancel(thenTimer_);
  clock.cancel(restTimer_);
  shown_ = Face::Rest;
  if (Clip* c = firstFound(root_, kFaces)) c->showFrame(int(Face::Rest));
  if (Clip* b = firstFound(root_, kBursts)) b->showFrame(1);
  setGaze(0, 0);
  stopMoving();
}

}  // namespace plum
