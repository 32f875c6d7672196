/*
 * One table ties each sound's name to the function that renders it and to whether it loops. Lookup
 * by name, the list of names and the bulk load all read that table, so a new sound needs one new
 * row. Nothing rendered is kept here: each request computes the samples again.
 */
#include "content/sounds/Synth.h"

#include <array>

#include "content/sounds/Recipes.h"

namespace plum {
namespace {

struct Recipe {
  std::string_view name;
  // Takes no arguments, and default arguments are not part of a function's type, so the voices
  // with a `pitch` parameter need the captureless lambdas below; "gasp-low", for example, calls
  // gasp(0.84).
  Pcm (*make)();
  bool loops;
};

constexpr std::array kRecipes{
    Recipe{"bg", synth::music, true},
    Recipe{"btn", synth::rollOverPop, false},
    Recipe{"btns", synth::buttonClick, false},
    Recipe{"finish", synth::fanfare, false},
    Recipe{"spray", synth::sprayWhoosh, false},
    Recipe{"towel", synth::towelRub, false},
    Recipe{"shower", synth::showerSplash, false},
    Recipe{"dryer", synth::dryerHum, true},
    Recipe{"giggle", [] { return synth::giggle(); }, false},
    Recipe{"gasp", [] { return synth::gasp(); }, false},
    Recipe{"splutter", [] { return synth::splutter(); }, false},
    Recipe{"mm", [] { return synth::happyHum(); }, false},
    Recipe{"giggle-low", [] { return synth::giggle(synth::kLowVoice); }, false},
    Recipe{"gasp-low", [] { return synth::gasp(synth::kLowVoice); }, false},
    Recipe{"splutter-low", [] { return synth::splutter(synth::kLowVoice); }, false},
    Recipe{"mm-low", [] { return synth::happyHum(synth::kLowVoice); }, false},
    Recipe{"giggle-high", [] { return synth::giggle(synth::kHighVoice); }, false},
    Recipe{"gasp-high", [] { return synth::gasp(synth::kHighVoice); }, false},
    Recipe{"splutter-high", [] { return synth::splutter(synth::kHighVoice); }, false},
    Recipe{"mm-high", [] { return synth::happyHum(synth::kHighVoice); }, false},
    Recipe{"sparkle", synth::sparkle, false},
    Recipe{"dye1", synth::dye1, false},
    Recipe{"dye2", synth::dye2, false},
    Recipe{"dye3", synth::dye3, false},
    Recipe{"dye4", synth::dye4, false},
    Recipe{"dye5", synth::dye5, false},
    Recipe{"dye6", synth::dye6, false},
};

// Linear search where the first match wins, so names must stay unique. The pointer refers into the
// static table and never dangles; null means an unknown name.
const Recipe* findRecipe(std::string_view name) {
  for (const Recipe& r : kRecipes) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string_view> soundNames() {
  std::vector<std::string_view> names;
  for (const Recipe& r : kRecipes) names.push_back(r.name);
  return names;
}

Pcm synthesizeSound(std::string_view name) {
  const Recipe* r = findRecipe(name);
  // An unknown name gives a Pcm with no samples instead of an error.
  if (r == nullptr) return Pcm{44100, 2, {}};
  return r->make();
}

bool isLoopingSound(std::string_view name) {
  const Recipe* r = findRecipe(name);
  return r != nullptr && r->loops;
}

// Renders the whole table in order before returning, so the caller waits for all the synthesis.
void loadGameSounds(AudioOut& out) {
  for (const Recipe& r : kRecipes) out.load(r.name, r.make());
}

}  // namespace plum
