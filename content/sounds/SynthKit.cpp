/*
 * Supplies the arithmetic a sound is built from: sources and envelopes give values per sample,
 * filters shape them, and a track sums them as floats. Levels may pass 1 while voices are being
 * added, because the conversion to 16 bits measures the peak and rescales everything once at the
 * end. Noise and filters carry state from call to call, so the order of calls is part of the
 * result.
 */
#include "content/sounds/SynthKit.h"

#include <algorithm>
#include <cmath>

namespace plum::synth {

size_t framesFor(double seconds) {
  return seconds <= 0.0 ? 0 : static_cast<size_t>(std::lround(seconds * kRate));
}

double noteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

double Noise::next() {
  // A nonzero state never becomes 0 through these shifts, which is why the constructor replaces a
  // zero seed: 0 would repeat for ever.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 2147483647.5 - 1.0;
}

OnePole::OnePole(double cutoffHz) : a_(1.0 - std::exp(-kTwoPi * cutoffHz / kRate)) {}

double OnePole::process(double x) {
  z_ += a_ * (x - z_);
  return z_;
}

void Svf::tune(double cutoffHz, double q) {
  const double fc = std::clamp(cutoffHz, 10.0, 0.45 * kRate);
  const double g = std::tan(kPi * fc / kRate);
  k_ = 1.0 / std::max(q, 0.05);
  // Only the coefficients change here; the two integrator states are kept, so retuning in
  // mid-sound continues the signal instead of restarting it.
  a1_ = 1.0 / (1.0 + g * (g + k_));
  a2_ = g * a1_;
  a3_ = g * a2_;
}

Svf::Out Svf::process(double x) {
  const double v3 = x - ic2_;
  const double v1 = a1_ * ic1_ + a2_ * v3;
  const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  // Both outputs are worked out from the old states before either state is overwritten.
  ic1_ = 2.0 * v1 - ic1_;
  ic2_ = 2.0 * v2 - ic2_;
  return {v2, v1, x - k_ * v1 - v2};
}

Pan::Pan(double position) {
  // Maps -1..1 to a quarter circle, so the squares of the two gains sum to 1: centre gives about
  // 0.707 on each side.
  const double angle = (std::clamp(position, -1.0, 1.0) + 1.0) * kPi / 4.0;
  left = std::cos(angle);
  right = std::sin(angle);
}

void Track::add(size_t i, double value, Pan pan) {
  if (i >= frames()) return;
  left_[i] += static_cast<float>(value * pan.left);
  right_[i] += static_cast<float>(value * pan.right);
}

void Track::addWrapped(size_t i, double value, Pan pan) {
  if (frames() == 0) return;
  add(i % frames(), value, pan);
}

void Track::addStereo(size_t i, double left, double right) {
  if (i >= frames()) return;
  left_[i] += static_cast<float>(left);
  right_[i] += static_cast<float>(right);
}

void Track::scale(size_t i, double g) {
  if (i >= frames()) return;
  left_[i] = static_cast<float>(left_[i] * g);
  right_[i] = static_cast<float>(right_[i] * g);
}

void Track::fadeEnds(double inSeconds, double outSeconds) {
  const size_t n = frames();
  const size_t in = std::min(n, framesFor(inSeconds));
  const size_t out = std::min(n, framesFor(outSeconds));
  // The first and last frames land on exactly 0, so the sound starts and ends in silence.
  for (size_t i = 0; i < in; ++i) scale(i, 0.5 - 0.5 * std::cos(kPi * i / in));
  // Counts back from the last frame. If the fades overlap in a short track, the shared frames are
  // scaled by both.
  for (size_t i = 0; i < out; ++i) scale(n - 1 - i, 0.5 - 0.5 * std::cos(kPi * i / out));
}

double Track::peak() const {
  double p = 0.0;
  for (size_t i = 0; i < frames(); ++i) {
    p = std::max(
        {p, std::fabs(static_cast<double>(left_[i])), std::fabs(static_cast<double>(right_[i]))});
  }
  return p;
}

Pcm Track::toPcm(double peak) const {
  Pcm pcm;
  pcm.sampleRate = kRate;
  pcm.channels = 2;
  pcm.samples.resize(2 * frames());
  const double current = this->peak();
  // A silent track gets gain 0 rather than a division by zero. With a track peak of 2.0 and a
  // requested peak of 1, the gain is 16383.5 and the loudest sample becomes 32767.
  const double gain = current > 0.0 ? std::clamp(peak, 0.0, 1.0) * 32767.0 / current : 0.0;
  for (size_t i = 0; i < frames(); ++i) {
    pcm.samples[2 * i] = static_cast<int16_t>(std::lround(left_[i] * gain));
    pcm.samples[2 * i + 1] = static_cast<int16_t>(std::lround(right_[i] * gain));
  }
  return pcm;
}

double strike(double t, double attack, double decay) {
  if (t < 0.0) return 0.0;
  // With an attack of 0 this branch is never taken, so nothing divides by zero and the note starts
  // at 1.
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

double hump(double t, double length) {
  if (t <= 0.0 || t >= length) return 0.0;
  const double s = std::sin(kPi * t / length);
  return s * s;
}

}  // namespace plum::synth
