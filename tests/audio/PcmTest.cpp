/*
 * Checks two helpers against tables of edge cases: a buffer's length in seconds with whether it
 * can be played, and the limiting of a requested volume. No audio device is opened, and a new case
 * needs only a new row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/audio/AudioOut.h"

namespace plum {
namespace {

struct PcmCase {
  const char* what;
  int sampleRate;
  int channels;
  size_t samples;
  double seconds;
  bool playable;
};

// Samples count the values of all channels together: 88200 values over 2 channels at 44100 Hz make
// 1 s. Length and playability are judged apart: 3 stereo values still measure one whole frame, yet
// cannot be played.
constexpr PcmCase kPcmCases[] = {
    {"one second of stereo", 44100, 2, 88200, 1.0, true},
    {"half a second of mono at 8 kHz", 8000, 1, 4000, 0.5, true},
    {"a single stereo frame", 44100, 2, 2, 1.0 / 44100, true},
    {"empty", 44100, 2, 0, 0.0, false},
    {"half a frame left over", 44100, 2, 3, 1.0 / 44100, false},
    {"no channels", 44100, 0, 100, 0.0, false},
    {"negative channels", 44100, -2, 100, 0.0, false},
    {"six channels", 44100, 6, 600, 100.0 / 44100, false},
    {"no sample rate", 0, 2, 100, 0.0, false},
    {"sample rate too low to be real", 500, 1, 500, 1.0, false},
};

TEST(Pcm, SecondsAndPlayability) {
  for (const PcmCase& c : kPcmCases) {
    SCOPED_TRACE(c.what);
    Pcm pcm{c.sampleRate, c.channels, std::vector<int16_t>(c.samples, 0)};
    EXPECT_NEAR(pcm.seconds(), c.seconds, 1e-12);
    EXPECT_EQ(playable(pcm), c.playable);
  }
}

TEST(Pcm, ClampVolume) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double requested, previous, expected;
  };
  // Only NaN falls back to the previous volume, here 0.3; infinities clamp to the ends.
  constexpr Case kCases[] = {
      {0.25, 1.0, 0.25}, {0.0, 1.0, 0.0},  {1.0, 0.0, 1.0},   {1.5, 0.3, 1.0},
      {-0.5, 0.3, 0.0},  {kInf, 0.3, 1.0}, {-kInf, 0.3, 0.0}, {kNaN, 0.3, 0.3},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(clampVolume(c.requested, c.previous), c.expected)
        << "requested " << c.requested << " after " << c.previous;
  }
}

}  // namespace
}  // namespace plum
