#pragma once
// The small toolbox the game's sounds are made with: a stereo float track, deterministic noise,
// two filters, envelopes and the final conversion to 16-bit samples. Everything here is plain
// arithmetic on the samples, so a sound comes out bit for bit the same on every run.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioOut.h"

namespace plum::synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

/// Frames in `seconds` of sound at kRate, rounded to the nearest frame.
size_t framesFor(double seconds);

/// Frequency in Hz of a MIDI note number (69 is A4 = 440 Hz, 60 is middle C).
double noteHz(double note);

/// White noise in -1..1 from a 32-bit xorshift generator: a fixed seed gives a fixed sequence.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed == 0 ? 0x9e3779b9u : seed) {}
  /// The next sample, uniform in -1..1.
  double next();
  /// A uniform number in lo..hi, for random choices (droplet times, pitches).
  double between(double lo, double hi) { return lo + (hi - lo) * 0.5 * (next() + 1.0); }

 private:
  uint32_t state_;
};

/// A one-pole low-pass filter: gentle (6 dB per octave), used to soften noise and controls.
class OnePole {
 public:
  explicit OnePole(double cutoffHz);
  double process(double x);

 private:
  double a_;
  double z_ = 0.0;
};

/// A state-variable filter (trapezoidal form): low-, band- and high-pass outputs of one input.
/// Stays stable when its cutoff moves from sample to sample, which the sweeps rely on.
class Svf {
 public:
  struct Out {
    double low, band, high;
  };
  Svf(double cutoffHz, double q) { tune(cutoffHz, q); }
  /// Sets the cutoff (clamped below half the sample rate) and the resonance q (> 0).
  void tune(double cutoffHz, double q);
  Out process(double x);

 private:
  double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
  double ic1_ = 0.0, ic2_ = 0.0;
};

/// An equal-power position between the speakers: -1 left, 0 centre, 1 right.
struct Pan {
  explicit Pan(double position);
  double left, right;  // the gains of the two sides
};

/// A stereo track of float samples, nominally in -1..1, built up by adding voices into it.
class Track {
 public:
  explicit Track(size_t frames) : left_(frames, 0.0f), right_(frames, 0.0f) {}
  size_t frames() const { return left_.size(); }
  /// Adds a sample at frame i, placed by `pan`. Frames past the end are dropped; for a loop,
  /// use addWrapped.
  void add(size_t i, double value, Pan pan);
  void add(size_t i, double value, double pan = 0.0) { add(i, value, Pan(pan)); }
  /// Like add, but frame i wraps around the end, so a note that rings past the end of a loop
  /// continues at its start and the seam is as smooth as any other point.
  void addWrapped(size_t i, double value, Pan pan);
  void addStereo(size_t i, double left, double right);
  float left(size_t i) const { return left_[i]; }
  float right(size_t i) const { return right_[i]; }
  /// Multiplies frame i by g on both sides.
  void scale(size_t i, double g);
  /// Raised-cosine fade-in and fade-out at the ends (for sounds that do not loop).
  void fadeEnds(double inSeconds, double outSeconds);
  /// The largest absolute sample on either side.
  double peak() const;
  /// Scales the track so that its peak is `peak` (0..1) and converts it to 16-bit stereo.
  Pcm toPcm(double peak) const;

 private:
  std::vector<float> left_, right_;
};

/// An envelope of a struck or plucked note: a linear rise over `attack` seconds, then an
/// exponential decay with time constant `decay`; 0 before t = 0.
double strike(double t, double attack, double decay);

/// A smooth 0..1..0 hump over 0..length (a squared sine), 0 outside it.
double hump(double t, double length);

}  // namespace plum::synth
