/*
 * Exercises the synthesis primitives with inputs small enough to work out by hand. Samples go into
 * a Track by frame number, then are read back per side with left and right or turned into
 * interleaved 16-bit samples by toPcm. Noise stands apart and is judged by its sequences alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "content/sounds/SynthKit.h"

namespace plum::synth {
namespace {

int peakOf(const Pcm& pcm) {
  int p = 0;
  for (int16_t s : pcm.samples) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

TEST(SynthKit, ToPcmScalesTheTrackToThePeakAsked) {
  struct Case {
    double peak;
    int expected;
  };
  // Scaling follows the loudest sample, 0.5 in magnitude. A peak of 0.5 asks for 0.5 * 32767 =
  // 16383.5, rounded to 16384, and a peak of 2.0 is held at 32767.
  constexpr Case kCases[] = {{0.5, 16384}, {1.0, 32767}, {0.0, 0}, {2.0, 32767}};
  for (const Case& c : kCases) {
    Track track(10);
    track.addStereo(3, 0.25, -0.5);
    track.addStereo(7, 0.125, 0.0);
    const Pcm pcm = track.toPcm(c.peak);
    ASSERT_EQ(pcm.samples.size(), 20u);
    EXPECT_EQ(peakOf(pcm), c.expected) << "peak " << c.peak;
    EXPECT_EQ(pcm.samples[7], -c.expected) << "the loudest sample, right side of frame 3";
  }
}

TEST(SynthKit, ASilentTrackStaysSilent) {
  const Pcm pcm = Track(100).toPcm(0.8);
  EXPECT_EQ(peakOf(pcm), 0);
  EXPECT_EQ(pcm.samples.size(), 200u);
}

TEST(SynthKit, FadesStartAndEndAtZero) {
  Track track(1000);
  for (size_t i = 0; i < 1000; ++i) track.addStereo(i, 1.0, 1.0);
  track.fadeEnds(0.001, 0.002);
  EXPECT_EQ(track.left(0), 0.0f);
  EXPECT_EQ(track.right(999), 0.0f);
  EXPECT_NEAR(track.left(22), 0.5, 0.05) << "halfway through a 44-frame fade-in";
  EXPECT_EQ(track.left(500), 1.0f) << "the middle is untouched";
}

TEST(SynthKit, WrappedSamplesContinueAtTheStart) {
  Track track(10);
  // Frame 12 of a 10-frame track lands on 12 - 10 = 2.
  track.addWrapped(12, 1.0, Pan(-1.0));  // hard left
  EXPECT_FLOAT_EQ(track.left(2), 1.0f);
  EXPECT_NEAR(track.right(2), 0.0f, 1e-7);
  track.add(12, 1.0);  // past the end without wrapping: dropped
  EXPECT_FLOAT_EQ(track.left(2), 1.0f);
}

TEST(SynthKit, NoiseIsRepeatableAndInRange) {
  Noise a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 10000; ++i) {
    const double x = a.next();
    ASSERT_EQ(x, b.next()) << "sample " << i;
    ASSERT_GE(x, -1.0);
    ASSERT_LE(x, 1.0);
    // Once a difference is seen, || skips c.next(), so c stops advancing while a and b stay in
    // step.
    differs = differs || x != c.next();
  }
  EXPECT_TRUE(differs) << "another seed gives another sequence";
}

}  // namespace
}  // namespace plum::synth
