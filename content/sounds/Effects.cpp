// The seven effects. Each is built in a float track, given its fades and scaled to its peak.
// Noise always comes from a fixed seed, so every run hears (and every test sees) the same sound.
// Nothing here reaches far into the top octave: the brightest parts are filtered noise that is
// rolled off well below it.

#include <algorithm>
#include <array>
#include <cmath>

#include "content/sounds/Recipes.h"
#include "content/sounds/SynthKit.h"

namespace plum::synth {
namespace {

// Peaks of the finished effects. Noise has high, rare peaks for its loudness, so the noisy
// effects may peak higher than the tones without sounding louder.
constexpr double kClickPeak = 0.75;
constexpr double kNoisePeak = 0.7;

// A tone whose frequency glides from `fromHz` to `toHz` (exponentially) over `glide` seconds.
struct Glide {
  double fromHz, toHz, glide;
  double at(double t) const {
    const double k = std::clamp(t / glide, 0.0, 1.0);
    return fromHz * std::pow(toHz / fromHz, k);
  }
};

// Gains of the harmonics 1, 2, 3, ... of a tone.
template <size_t N>
using HarmonicGains = std::array<double, N>;

template <size_t N>
HarmonicGains<N> fallingHarmonics(double slope) {
  HarmonicGains<N> gains{};
  for (size_t h = 1; h <= N; ++h) gains[h - 1] = 1.0 / std::pow(static_cast<double>(h), slope);
  return gains;
}

// The sum of gains[h-1] * sin(h * phase): one sin and one cos, the rest by the recurrence
// sin((h+1)x) = 2 cos(x) sin(hx) - sin((h-1)x).
template <size_t N>
double harmonics(double phase, const HarmonicGains<N>& gains) {
  const double twoCos = 2.0 * std::cos(phase);
  double previous = 0.0;
  double current = std::sin(phase);
  double sum = 0.0;
  for (double g : gains) {
    sum += g * current;
    const double next = twoCos * current - previous;
    previous = current;
    current = next;
  }
  return sum;
}

}  // namespace

// A bubble pop: a round tone that springs upward and is gone.
Pcm rollOverPop() {
  Track track(framesFor(0.10));
  const Glide pitch{340.0, 880.0, 0.045};
  double phase = 0.0;
  for (size_t i = 0; i < track.frames(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += kTwoPi * pitch.at(t) / kRate;
    const double env = strike(t, 0.002, 0.022);
    track.add(i, env * (std::sin(phase) + 0.15 * std::sin(2.0 * phase)));
  }
  track.fadeEnds(0.001, 0.015);
  return track.toPcm(0.7);
}

// A button click: a short wooden tick, a little body under it and a breath of filtered noise.
Pcm buttonClick() {
  Track track(framesFor(0.08));
  Noise noise(0x5eed0b75u);
  Svf soften(3500.0, 0.7);
  for (size_t i = 0; i < track.frames(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Attacks of a millisecond or so: sharp enough to be a click, not so sharp that they crack.
    const double tick = strike(t, 0.0012, 0.006) * std::sin(kTwoPi * 1750.0 * t);
    const double body = 0.6 * strike(t, 0.0015, 0.016) * std::sin(kTwoPi * 680.0 * t);
    const double grit = 0.5 * strike(t, 0.001, 0.003) * soften.process(noise.next()).low;
    track.add(i, tick + body + grit);
  }
  track.fadeEnds(0.001, 0.010);
  return track.toPcm(kClickPeak);
}

// A little fanfare on a soft toy horn: G C E G up to a held C major chord.
Pcm fanfare() {
  struct Blow {
    double at;      // seconds
    double length;  // seconds
    int pitch;
    double gain;
  };
  constexpr std::array kBlows{
      Blow{0.00, 0.12, 67, 0.8}, Blow{0.13, 0.12, 72, 0.8}, Blow{0.26, 0.12, 76, 0.8},
      Blow{0.39, 0.18, 79, 0.9}, Blow{0.60, 0.82, 84, 1.0}, Blow{0.60, 0.82, 76, 0.5},
      Blow{0.60, 0.82, 79, 0.5}, Blow{0.60, 0.82, 48, 0.5},
  };
  // A horn-like stack of harmonics, falling off steeply so it stays round.
  const auto hornHarmonics = fallingHarmonics<5>(1.6);
  Track track(framesFor(1.5));
  for (const Blow& b : kBlows) {
    const double hz = noteHz(b.pitch);
    const size_t start = framesFor(b.at);
    const size_t length = framesFor(b.length + 0.12);
    double phase = 0.0;
    for (size_t i = 0; i < length; ++i) {
      const double t = static_cast<double>(i) / kRate;
      // Breathy onset, a slight fall to the held level, and a soft tail after the note ends.
      double env = std::min(1.0, t / 0.018) * (0.75 + 0.25 * std::exp(-t / 0.08));
      if (t > b.length) env *= std::exp(-(t - b.length) / 0.035);
      const double vibrato = t > 0.25 ? 0.004 * std::sin(kTwoPi * 5.5 * (t - 0.25)) : 0.0;
      phase += kTwoPi * hz * (1.0 + vibrato) / kRate;
      const double s = harmonics(phase, hornHarmonics);
      const double pan = b.pitch >= 84 ? 0.15 : (b.pitch < 60 ? 0.0 : -0.15);
      track.add(start + i, b.gain * env * s, pan);
    }
  }
  track.fadeEnds(0.002, 0.08);
  return track.toPcm(kClickPeak);
}

// The spray bottle: a soft whoosh of noise whose band slides up as the mist leaves the nozzle.
Pcm sprayWhoosh() {
  Track track(framesFor(0.40));
  Noise left(0x5b4a1u), right(0x5b4a2u);
  Svf bandL(1800.0, 0.8), bandR(1800.0, 0.8);
  Svf topL(5500.0, 0.7), topR(5500.0, 0.7);
  const double length = 0.40;
  for (size_t i = 0; i < track.frames(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double centre = 1600.0 + 1600.0 * std::min(1.0, t / 0.25);
    bandL.tune(centre, 0.8);
    bandR.tune(centre * 1.07, 0.8);
    // A quick rise and a long, even fall.
    const double env = std::min(1.0, t / 0.05) * std::pow(1.0 - t / length, 1.5);
    // Mostly the same noise on both sides with a little of each side's own, for width.
    const double shared = left.next();
    const double own = right.next();
    track.addStereo(i, env * topL.process(bandL.process(shared + 0.3 * own).band).low,
                    env * topR.process(bandR.process(shared - 0.3 * own).band).low);
  }
  track.fadeEnds(0.003, 0.02);
  return track.toPcm(kNoisePeak);
}

// The towel: three strokes of rough, mid-pitched noise, back and forth.
Pcm towelRub() {
  struct Stroke {
    double at, length, centreHz, pan;
  };
  constexpr std::array kStrokes{
      Stroke{0.00, 0.16, 1100.0, -0.25},
      Stroke{0.17, 0.15, 1450.0, 0.25},
      Stroke{0.33, 0.16, 1200.0, -0.15},
  };
  Track track(framesFor(0.50));
  Noise noise(0x70e1u);
  Noise grain(0x70e2u);
  for (const Stroke& s : kStrokes) {
    Svf band(s.centreHz, 0.9);
    Svf top(2800.0, 0.7);
    // The cloth catches and lets go: a slow random roughness multiplies the noise. The
    // low-passed noise has a spread of about 0.04; through tanh it swings smoothly about 1.
    OnePole catches(70.0);
    const size_t start = framesFor(s.at);
    const size_t length = framesFor(s.length);
    for (size_t i = 0; i < length; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double c = catches.process(grain.next()) / 0.04;
      const double rough = 1.0 + 0.6 * std::tanh(c);
      const double x = top.process(band.process(noise.next()).band).low;
      track.add(start + i, hump(t, s.length) * rough * x, s.pan);
    }
  }
  track.fadeEnds(0.003, 0.02);
  return track.toPcm(0.8);  // the softest of the noises, so a little more of it
}

// The shower: a steady hiss of falling water with droplets plinking through it.
Pcm showerSplash() {
  const double length = 1.5;
  Track track(framesFor(length));
  Noise noise(0x5a0e1u), side(0x5a0e2u), drops(0x5a0e3u);
  // Two gentle low-passes in a row: the hiss of water, without the sizzle above it.
  Svf lowL(4200.0, 0.6), lowR(4200.0, 0.6), lowL2(5000.0, 0.7), lowR2(5000.0, 0.7);
  Svf highL(380.0, 0.6), highR(380.0, 0.6);
  OnePole flutter(6.0);
  for (size_t i = 0; i < track.frames(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = std::min(1.0, t / 0.08) * std::min(1.0, (length - t) / 0.45);
    const double swell = 1.0 + 3.0 * flutter.process(side.next());  // the stream is not even
    const double shared = noise.next();
    const double own = side.next();
    const double l = highL.process(lowL2.process(lowL.process(shared + 0.5 * own).low).low).high;
    const double r = highR.process(lowR2.process(lowR.process(shared - 0.5 * own).low).low).high;
    track.addStereo(i, 0.45 * env * swell * l, 0.45 * env * swell * r);
  }
  // Droplets: short rising blips, scattered at random but the same each time.
  constexpr int kDrops = 70;
  for (int d = 0; d < kDrops; ++d) {
    const double at = drops.between(0.02, length - 0.35);
    const double hz = drops.between(900.0, 2300.0);
    const Glide rise{hz, hz * 1.35, 0.012};
    const double gain = drops.between(0.15, 0.45);
    const double pan = drops.between(-0.7, 0.7);
    const size_t start = framesFor(at);
    double phase = 0.0;
    for (size_t i = 0; i < framesFor(0.03); ++i) {
      const double t = static_cast<double>(i) / kRate;
      phase += kTwoPi * rise.at(t) / kRate;
      track.add(start + i, gain * strike(t, 0.0008, 0.007) * std::sin(phase), pan);
    }
  }
  track.fadeEnds(0.005, 0.05);
  return track.toPcm(kNoisePeak);
}

// The hair dryer: a motor hum at 120 Hz with its harmonics and a band of rushing air, exactly one
// second long. Every tone fits a whole number of cycles into it and the air is filtered round the
// loop, so ten loops in a row join without a seam.
Pcm dryerHum() {
  const size_t frames = framesFor(1.0);
  Track loop(frames);
  constexpr double kMotorHz = 120.0;
  const auto motorHarmonics = fallingHarmonics<8>(1.1);  // buzzier than the horn
  // The second pass of the filters starts from the state the first pass ended in, so the
  // filtered air is continuous from the last frame back to the first.
  Noise noise(0xd7e4u);
  std::vector<double> air(frames);
  for (double& a : air) a = noise.next();
  Svf bandL(950.0, 0.5), bandR(1050.0, 0.5), topL(2500.0, 0.7), topR(2500.0, 0.7);
  std::vector<double> outL(frames), outR(frames);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < frames; ++i) {
      outL[i] = topL.process(bandL.process(air[i]).band).low;
      outR[i] = topR.process(bandR.process(air[(i + frames / 2) % frames]).band).low;
    }
  }
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The motor breathes twice a second; whole cycles again, so the loop stays seamless.
    const double wobble = 1.0 + 0.06 * std::sin(kTwoPi * 2.0 * t);
    const double hum = harmonics(kTwoPi * kMotorHz * t + 0.7, motorHarmonics);
    const double whine = 0.05 * std::sin(kTwoPi * 12.0 * kMotorHz * t);
    const double tone = 0.5 * wobble * (hum + whine);
    loop.addStereo(i, tone + 0.45 * outL[i], tone + 0.45 * outR[i]);
  }
  // The first play starts from silence: begin the loop at its quietest frame so that start does
  // not click. Turning a loop round keeps it a loop.
  size_t quietest = 0;
  double lowest = 1e9;
  for (size_t i = 0; i < frames; ++i) {
    const double level = std::fabs(loop.left(i)) + std::fabs(loop.right(i));
    if (level < lowest) {
      lowest = level;
      quietest = i;
    }
  }
  Track track(frames);
  for (size_t i = 0; i < frames; ++i) {
    const size_t from = (i + quietest) % frames;
    track.addStereo(i, loop.left(from), loop.right(from));
  }
  // Softer than the other effects: it hums for up to ten seconds at a time.
  return track.toPcm(0.4);
}

}  // namespace plum::synth
