#include "ChangeAnimations.h"

#include "HairPieces.h"
#include "StylingState.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr ChangeAnimation fade(const char* name, int fadeOut, int fadeIn, int end, int handBack, bool onStrand) {
  return {name, Family::Fade, fadeOut, fadeIn, 0, end, handBack, onStrand};
}
constexpr ChangeAnimation cover(const char* name, int covered, int end, int handBack, bool onStrand) {
  return {name, Family::Cover, 0, 0, covered, end, handBack, onStrand};
}
constexpr ChangeAnimation plain(const char* name, int end, int handBack, bool onStrand) {
  return {name, Family::Plain, 0, 0, 0, end, handBack, onStrand};
}

constexpr bool kStrand = true;
constexpr bool kInPlace = false;

// The fringe has its own set of timings; strands 2 to 9 share the other set, one class per
// change. Within a set every tool has one timing: brush, curler, release, waver, wrap.
constexpr ChangeAnimation kAnimations[] = {
    // The fringe's change clip: brush 1, 3, 5; curler 7, 9, 11; release 13, 15, 17; waver 19, 21, 23.
    fade("brimble_2_195_360", 23, 27, 31, 2, kStrand),
    fade("brimble_2_202_361", 23, 27, 31, 4, kStrand),
    fade("brimble_2_201_362", 23, 27, 31, 6, kStrand),
    fade("brimble_2_345_363", 23, 27, 31, 8, kStrand),
    fade("brimble_2_346_364", 23, 27, 31, 10, kStrand),
    fade("brimble_2_347_365", 23, 27, 31, 12, kStrand),
    plain("brimble_2_329_366", 31, 14, kStrand),
    plain("brimble_2_330_367", 31, 16, kStrand),
    plain("brimble_2_331_368", 31, 18, kStrand),
    fade("brimble_2_300_369", 18, 22, 26, 20, kStrand),
    fade("brimble_2_302_370", 18, 22, 26, 22, kStrand),
    fade("brimble_2_303_371", 18, 22, 26, 24, kStrand),
    // The fringe's hold clip: the wrap going in on 1 to 17.
    cover("brimble_2_196_373", kFrontWrapped, 32, 2, kStrand),
    cover("brimble_2_203_375", kFrontWrapped, 32, 4, kStrand),
    cover("brimble_2_206_377", kFrontWrapped, 32, 6, kStrand),
    cover("brimble_2_208_379", kFrontWrapped, 32, 8, kStrand),
    cover("brimble_2_210_381", kFrontWrapped, 32, 10, kStrand),
    cover("brimble_2_212_383", kFrontWrapped, 32, 12, kStrand),
    cover("brimble_2_214_385", kFrontWrapped, 32, 14, kStrand),
    cover("brimble_2_216_387", kFrontWrapped, 32, 16, kStrand),
    cover("brimble_2_217_388", kFrontWrapped, 32, 18, kStrand),
    // Strands 2 to 9, their change clip.
    fade("brimble_2_218_276", 23, 30, 31, 2, kStrand),
    fade("brimble_2_220_189", 23, 30, 31, 4, kStrand),
    fade("brimble_2_167_249", 23, 30, 31, 6, kStrand),
    fade("brimble_2_334_250", 18, 25, 26, 8, kStrand),
    fade("brimble_2_332_280", 18, 25, 26, 10, kStrand),
    fade("brimble_2_333_281", 18, 25, 26, 12, kStrand),
    plain("brimble_2_316_282", 30, 14, kStrand),
    plain("brimble_2_318_283", 30, 16, kStrand),
    plain("brimble_2_320_284", 30, 18, kStrand),
    fade("brimble_2_304_285", 18, 25, 26, 20, kStrand),
    fade("brimble_2_306_198", 18, 25, 26, 22, kStrand),
    fade("brimble_2_308_287", 18, 25, 26, 24, kStrand),
    // Strands 2 to 9, their hold clips.
    cover("brimble_2_221_289", kFrontWrapped, 31, 2, kStrand),
    cover("brimble_2_225_290", kFrontWrapped, 31, 4, kStrand),
    cover("brimble_2_232_204", kFrontWrapped, 31, 6, kStrand),
    cover("brimble_2_233_205", kFrontWrapped, 31, 8, kStrand),
    cover("brimble_2_234_206", kFrontWrapped, 31, 10, kStrand),
    cover("brimble_2_243_294", kFrontWrapped, 31, 12, kStrand),
    cover("brimble_2_244_295", kFrontWrapped, 31, 14, kStrand),
    cover("brimble_2_245_296", kFrontWrapped, 31, 16, kStrand),
    cover("brimble_2_246_297", kFrontWrapped, 31, 18, kStrand),
    // The back hair's change clip: brush 1, curler 3, release 5, waver 7.
    fade("brimble_2_199_92", 23, 27, 31, 2, kInPlace),
    fade("brimble_2_344_94", 23, 27, 31, 4, kInPlace),
    plain("brimble_2_328_97", 31, 6, kInPlace),
    fade("brimble_2_301_101", 18, 22, 26, 8, kInPlace),
    // The back hair's hold clip: its wrap goes in on 1, 3 and 5 and covers it like a strand's.
    cover("BackHairWrapIn2", kBackWrapped, 31, 2, kInPlace),
    cover("BackHairWrapIn4", kBackWrapped, 31, 4, kInPlace),
    cover("BackHairWrapIn6", kBackWrapped, 31, 6, kInPlace),
};

// Change clips: frame 1 stops; even frame 2k shows style k, for each style of the pieces the
// class serves (read from the piece named).
struct ChangeHolder {
  const char* className;
  int piece;
};
constexpr ChangeHolder kChangeHolders[] = {
    {"brimble_2_190_359", 1},          // the fringe
    {"brimble_2_391_275", 2},          // strands 2 to 9
    {"brimble_2_191_91", kBackHair},  // the back hair
};

// The style clip beside an animation's holder, in the same piece.
Clip* styleBeside(Clip& animation) {
  Clip* holder = animation.parent();
  Clip* piece = holder ? holder->parent() : nullptr;
  return piece ? piece->child(kStyleClip) : nullptr;
}

void centreOnStyle(Clip& animation) {
  Clip* holder = animation.parent();
  Clip* style = styleBeside(animation);
  if (!holder || !style) return;
  Point centre = holder->stageTransform().invert(style->stageBounds().centre());
  animation.x = centre.x;
  animation.y = centre.y;
}

void setUpAnimation(GameRoot& root, const ChangeAnimation& a, Clip& clip) {
  if (a.onStrand) clip.setFrameAction(1, [](Clip& self) { centreOnStyle(self); });
  switch (a.family) {
    case Family::Fade:
      clip.setFrameAction(a.fadeOut, [&root](Clip& self) {
        if (Clip* style = styleBeside(self)) root.station<StylingState>().fades.start(root.stage(), *style, 1, 0);
      });
      clip.setFrameAction(a.fadeIn, [&root](Clip& self) {
        if (Clip* style = styleBeside(self)) root.station<StylingState>().fades.start(root.stage(), *style, 0, 1);
      });
      break;
    case Family::Cover:
      clip.setFrameAction(3, [covered = a.covered](Clip& self) {
        if (Clip* style = styleBeside(self)) style->showFrame(covered);
      });
      break;
    case Family::Plain: break;
  }
  // Handing back moves the holder off this frame, which removes this animation: nothing may
  // follow the move.
  clip.setFrameAction(a.end, [handBack = a.handBack](Clip& self) {
    self.stop();
    if (Clip* holder = self.parent()) holder->showFrame(handBack);
  });
}

}  // namespace

std::span<const ChangeAnimation> changeAnimations() { return kAnimations; }

void registerChangeAnimationClasses(GameRoot& root) {
  Library& lib = root.library();
  for (const ChangeAnimation& a : kAnimations)
    lib.registerClass(a.className, [&root, &a](Clip& clip) { setUpAnimation(root, a, clip); });
  for (const ChangeHolder& h : kChangeHolders)
    lib.registerClass(h.className, [styles = kPieceInfo[h.piece - 1].styles](Clip& clip) {
      clip.setFrameAction(1, [](Clip& self) { self.stop(); });
      for (int k = 1; k <= styles; ++k)
        clip.setFrameAction(2 * k, [k](Clip& self) {
          if (Clip* piece = self.parent())
            if (Clip* style = piece->child(kStyleClip)) style->showFrame(k);
        });
    });
  // Hold clips: frame 1 stops; each held (even) frame before the idle one arms its release button.
  for (const PieceInfo& p : kPieceInfo)
    lib.registerClass(p.holdClass, [&p](Clip& clip) {
      clip.setFrameAction(1, [](Clip& self) { self.stop(); });
      for (int held = 2; held < p.holdIdle; held += 2)
        clip.setFrameAction(held, [button = p.releaseButton](Clip& self) {
          if (Clip* b = self.child(button)) b->buttonMode = true;
        });
    });
}

}  // namespace plum
