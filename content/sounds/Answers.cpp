// The client's answers and the six dyes. Her answers are wordless voice sounds made from one
// small "voice": a tone with a few falling harmonics through a soft vowel band, so that a giggle,
// a gasp and a hum sound like the same girl. The dyes are drops of colour: a round bloop that
// bends up into a chime, a different pair of notes for each colour, all in the music's C major.

#include <algorithm>
#include <array>
#include <cmath>

#include "content/sounds/Recipes.h"
#include "content/sounds/SynthKit.h"

namespace plum::synth {
namespace {

constexpr double kVoicePeak = 0.7;

// A voiced tone of frequency hz at phase: the fundamental and three soft harmonics.
double voiced(double phase) {
  return std::sin(phase) + 0.45 * std::sin(2.0 * phase) + 0.2 * std::sin(3.0 * phase) + 0.08 * std::sin(4.0 * phase);
}

// One syllable of her voice: pitch glides from `fromHz` to `toHz` over its length, shaped by a
// hump, with a breath of filtered noise under it.
struct Syllable {
  double at, length, fromHz, toHz, gain, breath;
};

// `pitch` scales every syllable's pitch, its vowel and its breath with it: the same answer in another
// girl's voice (1 is the first client's).
template <size_t N>
Pcm speak(const std::array<Syllable, N>& syllables, double seconds, uint32_t seed, double pitch) {
  Track track(framesFor(seconds));
  Noise noise(seed);
  for (const Syllable& s : syllables) {
    Svf vowel(1100.0 * pitch, 1.2);
    Svf air(1800.0 * pitch, 0.8);
    const size_t start = framesFor(s.at);
    const size_t length = framesFor(s.length);
    double phase = 0.0;
    for (size_t i = 0; i < length; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double k = t / s.length;
      const double hz = pitch * s.fromHz * std::pow(s.toHz / s.fromHz, k);
      phase += kTwoPi * hz / kRate;
      const double env = hump(t, s.length);
      const double tone = vowel.process(voiced(phase)).band + 0.35 * voiced(phase);
      const double breath = air.process(noise.next()).band;
      track.add(start + i, s.gain * env * (tone + s.breath * breath));
    }
  }
  track.fadeEnds(0.004, 0.03);
  return track.toPcm(kVoicePeak);
}

// 1, falling smoothly to 0 over the last 30 ms before `length`: a note that is cut off at its end
// would click.
double tail(double t, double length) { return std::clamp((length - t) / 0.03, 0.0, 1.0); }

// A chime note: a bell-like strike of a few partials.
void chime(Track& track, double at, double hz, double gain, double pan) {
  const size_t start = framesFor(at);
  const size_t length = framesFor(0.45);
  for (size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double s = std::sin(kTwoPi * hz * t) + 0.3 * std::exp(-t / 0.05) * std::sin(kTwoPi * 2.76 * hz * t);
    track.add(start + i, gain * strike(t, 0.003, 0.14) * tail(t, 0.45) * s, pan);
  }
}

}  // namespace

// A giggle: four quick "hee"s, each a little lower than the one before.
Pcm giggle(double pitch) {
  constexpr std::array kHee{
      Syllable{0.00, 0.10, 620.0, 560.0, 1.0, 0.3},
      Syllable{0.12, 0.10, 590.0, 530.0, 0.9, 0.3},
      Syllable{0.24, 0.10, 560.0, 500.0, 0.8, 0.3},
      Syllable{0.36, 0.14, 540.0, 440.0, 0.7, 0.35},
  };
  return speak(kHee, 0.55, 0x61661eu, pitch);
}

// A gasp: a quick breath in with a little "oh" rising out of it.
Pcm gasp(double pitch) {
  constexpr std::array kOh{
      Syllable{0.00, 0.16, 300.0, 300.0, 0.0, 1.0},
      Syllable{0.08, 0.24, 420.0, 640.0, 0.9, 0.5},
  };
  return speak(kOh, 0.36, 0x9a5bu, pitch);
}

// A splutter: water in her face, "pff-pff-brr", breathy bursts over a low lip buzz.
Pcm splutter(double pitch) {
  constexpr std::array kPff{
      Syllable{0.00, 0.08, 260.0, 240.0, 0.4, 1.4},
      Syllable{0.10, 0.08, 250.0, 230.0, 0.4, 1.4},
      Syllable{0.21, 0.22, 180.0, 150.0, 0.8, 0.9},
  };
  return speak(kPff, 0.46, 0x5b1u, pitch);
}

// A happy "mm-hm": two hummed notes, the second one up.
Pcm happyHum(double pitch) {
  constexpr std::array kMm{
      Syllable{0.00, 0.22, 330.0, 350.0, 0.9, 0.05},
      Syllable{0.22, 0.28, 390.0, 440.0, 1.0, 0.05},
  };
  return speak(kMm, 0.52, 0x3d3u, pitch);
}

// A sparkle: a quick run up the notes of the C major chord on a little bell.
Pcm sparkle() {
  Track track(framesFor(0.75));
  constexpr std::array kRun{72, 76, 79, 84};
  for (size_t n = 0; n < kRun.size(); ++n)
    chime(track, 0.06 * static_cast<double>(n), noteHz(kRun[n]), 1.0 - 0.1 * static_cast<double>(n),
          -0.3 + 0.2 * static_cast<double>(n));
  track.fadeEnds(0.002, 0.05);
  return track.toPcm(kVoicePeak);
}

// A drop of dye: a round bloop springing upward, then a chime of two notes of its own colour.
Pcm dyeDrop(int option) {
  struct Colour {
    int low, high;
  };
  constexpr std::array<Colour, 6> kColours{{{60, 67}, {62, 69}, {64, 71}, {65, 72}, {67, 74}, {69, 76}}};
  const Colour c = kColours[static_cast<size_t>((option - 1 + 6) % 6)];
  Track track(framesFor(0.7));
  const double from = noteHz(c.low - 12), to = noteHz(c.low);
  double phase = 0.0;
  for (size_t i = 0; i < framesFor(0.12); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += kTwoPi * from * std::pow(to / from, std::min(1.0, t / 0.06)) / kRate;
    track.add(i, 0.9 * strike(t, 0.003, 0.04) * tail(t, 0.12) * std::sin(phase));
  }
  chime(track, 0.08, noteHz(c.low), 0.6, -0.2);
  chime(track, 0.18, noteHz(c.high), 0.7, 0.2);
  track.fadeEnds(0.002, 0.06);
  return track.toPcm(kVoicePeak);
}

Pcm dye1() { return dyeDrop(1); }
Pcm dye2() { return dyeDrop(2); }
Pcm dye3() { return dyeDrop(3); }
Pcm dye4() { return dyeDrop(4); }
Pcm dye5() { return dyeDrop(5); }
Pcm dye6() { return dyeDrop(6); }

}  // namespace plum::synth
