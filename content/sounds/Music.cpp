// The music: eight bars in C major at 126 beats a minute, a marimba tune over a bouncing bass
// (root and fifth on every beat), a music-box arpeggio of the chord and a soft wood tock on the
// off beats. The loop is 32 beats of exactly 21000 frames each. Notes are written into the track
// with wrap-around, so whatever still rings at the end continues at the start and the seam
// sounds like any other bar line. The last beat is kept short so that the very first play,
// which starts from silence, starts almost from zero too.

#include <algorithm>
#include <array>
#include <cmath>

#include "content/sounds/Recipes.h"
#include "content/sounds/SynthKit.h"

namespace plum::synth {
namespace {

constexpr int kBeatsPerMinute = 126;
constexpr size_t kFramesPerBeat = 60 * kRate / kBeatsPerMinute;  // 21000, no rounding
constexpr int kBars = 8;
constexpr int kBeats = 4 * kBars;
constexpr double kBeatSeconds = 60.0 / kBeatsPerMinute;

struct Partial {
  double ratio;  // of the note's frequency
  double gain;
  double decay;  // its own extra decay in seconds; 0 for none
};

// A struck or plucked voice: attack, ring, and a damping once the note's length is over.
struct Voice {
  double attack;
  double decay;
  double release;
  double level;
  double pan;
  std::array<Partial, 3> partials;
};

// A marimba: the strong fundamental, the tuned overtone near four times it that gives the
// wooden knock and dies at once, and a trace of the octave.
constexpr Voice kMarimba{0.003, 0.40, 0.045, 0.55, 0.0,
                         {{{1.0, 1.0, 0.0}, {3.98, 0.22, 0.030}, {2.0, 0.06, 0.15}}}};
constexpr Voice kMusicBox{0.002, 0.20, 0.030, 0.20, 0.35,
                          {{{1.0, 1.0, 0.0}, {2.0, 0.18, 0.08}, {3.0, 0.05, 0.04}}}};
// The bass needs its second and third harmonics: small speakers hardly play the fundamental.
constexpr Voice kBass{0.006, 0.35, 0.025, 0.50, -0.05,
                      {{{1.0, 1.0, 0.0}, {2.0, 0.45, 0.0}, {3.0, 0.18, 0.20}}}};
constexpr Voice kTock{0.001, 0.020, 0.010, 0.12, -0.30,
                      {{{1.0, 1.0, 0.0}, {1.52, 0.45, 0.010}, {0.5, 0.25, 0.0}}}};

struct Note {
  double beat;    // from the start of the loop, counted from 0
  double length;  // in beats
  int pitch;      // MIDI note
};

// The tune, bar by bar: C, Am, F, G, C, F, G7, C.
constexpr std::array kMelody{
    Note{0.0, 0.5, 72},  Note{0.5, 0.5, 76},  Note{1.0, 1.0, 79},  Note{2.0, 0.5, 76},
    Note{2.5, 0.5, 79},  Note{3.0, 1.0, 84},                                           // C
    Note{4.0, 1.5, 81},  Note{5.5, 0.5, 79},  Note{6.0, 1.0, 76},  Note{7.0, 1.0, 72},  // Am
    Note{8.0, 0.5, 77},  Note{8.5, 0.5, 81},  Note{9.0, 1.0, 84},  Note{10.0, 0.5, 81},
    Note{10.5, 0.5, 77}, Note{11.0, 1.0, 81},                                          // F
    Note{12.0, 1.5, 79}, Note{13.5, 0.5, 77}, Note{14.0, 0.5, 76}, Note{14.5, 0.5, 74},
    Note{15.0, 1.0, 71},                                                               // G
    Note{16.0, 0.5, 72}, Note{16.5, 0.5, 76}, Note{17.0, 1.0, 79}, Note{18.0, 0.5, 76},
    Note{18.5, 0.5, 79}, Note{19.0, 1.0, 84},                                          // C
    Note{20.0, 0.5, 81}, Note{20.5, 0.5, 84}, Note{21.0, 0.5, 81}, Note{21.5, 0.5, 77},
    Note{22.0, 1.0, 79}, Note{23.0, 1.0, 81},                                          // F
    Note{24.0, 0.5, 79}, Note{24.5, 0.5, 81}, Note{25.0, 0.5, 79}, Note{25.5, 0.5, 77},
    Note{26.0, 1.0, 76}, Note{27.0, 1.0, 74},                                          // G7
    Note{28.0, 0.5, 76}, Note{28.5, 0.5, 74}, Note{29.0, 1.5, 72},                     // C
};

struct Chord {
  int bass;   // the root, low
  int fifth;  // the bass's other note
  std::array<int, 4> arpeggio;
};

constexpr std::array<Chord, kBars> kChords{{
    {48, 43, {60, 64, 67, 72}},  // C
    {45, 40, {57, 60, 64, 69}},  // Am
    {41, 48, {57, 60, 65, 69}},  // F
    {43, 50, {55, 59, 62, 67}},  // G
    {48, 43, {60, 64, 67, 72}},  // C
    {41, 48, {57, 60, 65, 69}},  // F
    {43, 50, {55, 59, 62, 65}},  // G7
    {48, 43, {60, 64, 67, 72}},  // C
}};

// Which chord note each eighth of a bar plays: up, and rocking back.
constexpr std::array<int, 8> kArpeggioOrder{0, 1, 2, 3, 2, 1, 2, 1};

// Plays one note into the loop; its tail wraps past the end onto the start. There are a couple
// of hundred notes, so the inner loop calls no sin or exp: each partial is a unit vector turned by
// a fixed rotation every frame, and each envelope shrinks by a fixed factor every frame.
void strikeNote(Track& track, const Voice& v, double beat, double beats, int pitch) {
  const double hz = noteHz(pitch);
  const double held = beats * kBeatSeconds * 0.92;
  const size_t start = static_cast<size_t>(std::lround(beat * kFramesPerBeat));
  const size_t attack = std::max<size_t>(1, framesFor(v.attack));
  const size_t release = framesFor(held);
  const size_t longest = std::min(track.frames(), framesFor(held + 8.0 * v.release));

  struct Oscillator {
    double cos, sin;          // the partial's phase, as a point on the unit circle
    double turnCos, turnSin;  // the rotation of one frame
    double gain;
    double fadeStep;          // its own decay, per frame
  };
  std::array<Oscillator, 3> oscillators{};
  for (size_t k = 0; k < v.partials.size(); ++k) {
    const Partial& p = v.partials[k];
    const double w = kTwoPi * p.ratio * hz / kRate;
    const double fadeStep = p.decay > 0.0 ? std::exp(-1.0 / (p.decay * kRate)) : 1.0;
    oscillators[k] = {1.0, 0.0, std::cos(w), std::sin(w), p.gain, fadeStep};
  }
  const double decayStep = std::exp(-1.0 / (v.decay * kRate));
  const double releaseStep = std::exp(-1.0 / (v.release * kRate));

  const Pan pan(v.pan);
  double ring = 1.0;  // the decay after the attack
  double damp = 1.0;  // the damping after the note's length
  for (size_t i = 0; i < longest; ++i) {
    double env;
    if (i < attack) {
      env = static_cast<double>(i) / static_cast<double>(attack);
    } else {
      env = ring;
      ring *= decayStep;
    }
    if (i >= release) damp *= releaseStep;
    double s = 0.0;
    for (Oscillator& o : oscillators) {
      s += o.gain * o.sin;
      const double c = o.cos * o.turnCos - o.sin * o.turnSin;
      o.sin = o.sin * o.turnCos + o.cos * o.turnSin;
      o.cos = c;
      o.gain *= o.fadeStep;
    }
    track.addWrapped(start + i, v.level * env * damp * s, pan);
  }
}

}  // namespace

Pcm music() {
  Track track(kBeats * kFramesPerBeat);
  for (const Note& n : kMelody) strikeNote(track, kMarimba, n.beat, n.length, n.pitch);

  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& chord = kChords[static_cast<size_t>(bar)];
    const bool lastBar = bar == kBars - 1;
    const double first = 4.0 * bar;
    // In the last beat of the loop the notes are cut short, so that nothing rings over the seam
    // and the first play starts from silence.
    for (int beat = 0; beat < 4; ++beat) {
      const double length = lastBar && beat == 3 ? 0.25 : 0.5;
      strikeNote(track, kBass, first + beat, length, beat % 2 == 0 ? chord.bass : chord.fifth);
    }
    for (int eighth = 0; eighth < (lastBar ? 7 : 8); ++eighth) {
      const double length = lastBar && eighth == 6 ? 0.25 : 0.5;
      const auto note = static_cast<size_t>(kArpeggioOrder[static_cast<size_t>(eighth)]);
      const int pitch = chord.arpeggio[note];
      strikeNote(track, kMusicBox, first + 0.5 * eighth, length, pitch);
    }
    strikeNote(track, kTock, first + 1.0, 0.25, 84);
    strikeNote(track, kTock, first + 3.0, 0.25, 84);
  }
  // Quiet on purpose: it plays at half volume under effects that peak near full scale.
  return track.toPcm(0.5);
}

}  // namespace plum::synth
