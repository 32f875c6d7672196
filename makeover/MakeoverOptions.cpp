#include "MakeoverOptions.h"

#include <string_view>

#include "shell/ClientFigure.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr int kFace = 4;  // the head's make-up face
constexpr int kTilt = 6;  // the same face tilted, with the sixth brows and with no brows

constexpr MakeoverCategory kCategories[] = {
    {"eye", "eyeclear", kLensPart, 1, kFace, kFace, kFace,
     {kLensStar1, kLensStar2}},
    {"eyebrow", "eyebrowclear", kBrowPart, 1, kFace, kTilt, kTilt, {}},
    {"shadow", "eyeshadowclear", kShadowPart, 7, kFace, kFace, kFace, {"bru_pp"}},
    {"blush", "blushclear", kBlushPart, 7, kFace, kFace, kFace, {"bru_p"}},
    {"lip", "lipclear", kLipPart, 1, kFace, kFace, kFace, {"mm1"}},
    {"dress", "dressclear", kDressPart, 7, 0, 0, 0, {}},
    {"ear", "earclear", kEarringsPart, 7, 0, 0, 0, {}},
    {"neck", "neckclear", kNecklacePart, 7, 0, 0, 0, {}},
    {"cap", "capclear", kHatPart, 7, 0, 0, 0, {}},
};
constexpr int kOptions = 6;

std::string onFigure(const char* part) { return std::string(kClientFigure) + "/" + part; }

}  // namespace

MakeoverChoice makeoverChoice(const std::string& name) {
  for (const MakeoverCategory& k : kCategories) {
    if (name == k.clearButton) return {&k, 0};
    // Whole names only: "eye1" is a lens, "eyebrow1" a brow.
    std::string_view prefix = k.optionPrefix;
    if (name.size() == prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0) {
      // One character is left after the prefix; anything but 1 to 6 is passed over, so "lip7" ends
      // with a null category.
      int n = name.back() - '0';
      if (n >= 1 && n <= kOptions) return {&k, n};
    }
  }
  return {};
}

void applyMakeoverChoice(GameRoot& root, const MakeoverChoice& choice) {
  const MakeoverCategory* k = choice.category;
  if (!k) return;
  root.sound().rollsound1();
  int head = choice.option == 0 ? k->headFrameClear : choice.option == kOptions ? k->headFrameSixth : k->headFrame;
  if (head) root.showFrame(kFigureHead, head);
  root.showFrame(onFigure(k->part), choice.option == 0 ? k->clearFrame : choice.option);
  if (choice.option == 0) return;
  // Choosing the same option again plays its tool again.
  for (const char* animation : k->animations)
    if (animation)
      if (Clip* clip = root.find(onFigure(animation))) clip->playFrom(2);
  // The make-up categories are the ones that show her make-up face; the rest dress her.
  root.answers().answer(k->headFrame ? ClientEvent::Makeup : ClientEvent::Dress);
}

}  // namespace plum
