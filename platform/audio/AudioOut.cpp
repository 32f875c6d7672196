/*
 * Pure arithmetic and range checks on samples and volumes, touching no device or shared state.
 */
#include "platform/audio/AudioOut.h"

#include <algorithm>
#include <cmath>

namespace plum {

double Pcm::seconds() const {
  if (channels <= 0 || sampleRate <= 0) return 0.0;
  // Integer division drops an incomplete last frame: 5 stereo samples count as 2 frames.
  const auto frames = samples.size() / static_cast<size_t>(channels);
  return static_cast<double>(frames) / sampleRate;
}

bool playable(const Pcm& pcm) {
  if (pcm.channels != 1 && pcm.channels != 2) return false;
  if (pcm.sampleRate < 1000 || pcm.sampleRate > 384000) return false;
  if (pcm.samples.empty()) return false;
  return pcm.samples.size() % static_cast<size_t>(pcm.channels) == 0;
}

double clampVolume(double requested, double previous) {
  // NaN must be caught first, because std::clamp would hand it straight back.
  if (std::isnan(requested)) return previous;
  return std::clamp(requested, 0.0, 1.0);
}

}  // namespace plum
