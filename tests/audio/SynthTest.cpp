#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>

#include "content/sounds/Synth.h"
#include "platform/audio/RecordingAudio.h"

namespace plum {
namespace {

// What each sound should be. `brightestHz` bounds the sound's mean frequency (see below): the
// effects must stay soft, with no harsh highs.
struct Expected {
  const char* name;
  double minSeconds, maxSeconds;
  bool loops;
  double brightestHz;
};

constexpr Expected kSounds[] = {
    {"bg", 8.0, 16.0, true, 1500.0},      {"btn", 0.08, 0.12, false, 1500.0},
    {"btns", 0.06, 0.10, false, 2500.0},  {"finish", 1.3, 1.7, false, 2000.0},
    {"spray", 0.35, 0.45, false, 4500.0}, {"towel", 0.45, 0.55, false, 3000.0},
    {"shower", 1.3, 1.7, false, 4500.0},  {"dryer", 0.9, 1.1, true, 2000.0},
    {"giggle", 0.5, 0.6, false, 2000.0},  {"gasp", 0.3, 0.4, false, 2500.0},
    {"splutter", 0.4, 0.5, false, 2500.0}, {"mm", 0.45, 0.6, false, 1500.0},
    // The other two clients' voices: the same answers, lower and higher.
    {"giggle-low", 0.5, 0.6, false, 2000.0},  {"gasp-low", 0.3, 0.4, false, 2500.0},
    {"splutter-low", 0.4, 0.5, false, 2500.0}, {"mm-low", 0.45, 0.6, false, 1500.0},
    {"giggle-high", 0.5, 0.6, false, 2000.0},  {"gasp-high", 0.3, 0.4, false, 2500.0},
    {"splutter-high", 0.4, 0.5, false, 2500.0}, {"mm-high", 0.45, 0.6, false, 1500.0},
    {"sparkle", 0.7, 0.8, false, 2500.0}, {"dye1", 0.65, 0.75, false, 2500.0},
    {"dye2", 0.65, 0.75, false, 2500.0},  {"dye3", 0.65, 0.75, false, 2500.0},
    {"dye4", 0.65, 0.75, false, 2500.0},  {"dye5", 0.65, 0.75, false, 2500.0},
    {"dye6", 0.65, 0.75, false, 2500.0},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Expected& e, std::ostream* os) { *os << e.name; }

// Synthesizing the music takes a moment; every test shares one copy of each sound.
const Pcm& sound(const std::string& name) {
  static std::map<std::string, Pcm> made;
  auto it = made.find(name);
  if (it == made.end()) it = made.emplace(name, synthesizeSound(name)).first;
  return it->second;
}

int peakOf(const Pcm& pcm) {
  int p = 0;
  for (int16_t s : pcm.samples) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

double rmsOf(const Pcm& pcm) {
  double sum = 0.0;
  for (int16_t s : pcm.samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(pcm.samples.size()));
}

// The root-mean-square step from one frame to the next on one side, wrapping round the end.
double rmsStep(const Pcm& pcm, int side) {
  const size_t frames = pcm.samples.size() / 2;
  double sum = 0.0;
  for (size_t i = 0; i < frames; ++i) {
    const double d = pcm.samples[2 * ((i + 1) % frames) + side] - pcm.samples[2 * i + side];
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(frames));
}

// A sine of f Hz steps by 2 sin(pi f / rate) times its own level from sample to sample, so the
// ratio of the two RMS values gives a mean frequency: the higher it is, the brighter the sound.
double meanFrequencyHz(const Pcm& pcm) {
  double signal = 0.0, step = 0.0;
  for (size_t i = 2; i < pcm.samples.size(); ++i) {
    const double d = pcm.samples[i] - pcm.samples[i - 2];
    signal += static_cast<double>(pcm.samples[i]) * pcm.samples[i];
    step += d * d;
  }
  const double ratio = std::sqrt(step / signal);
  return std::asin(std::min(1.0, ratio / 2.0)) * pcm.sampleRate / 3.14159265358979;
}

// How far the sharpest corner of the waveform stands out from its usual curvature: the largest
// second difference over the RMS of all of them, on one side. A jump in the samples (a click)
// stands far out of the texture of a tone or a noise alike. A loop is measured round its seam.
double sharpestCorner(const Pcm& pcm, int side, bool loops) {
  const size_t frames = pcm.samples.size() / 2;
  const auto at = [&](size_t i) {
    return static_cast<double>(pcm.samples[2 * (i % frames) + side]);
  };
  double sum = 0.0, largest = 0.0;
  const size_t first = loops ? frames : 1;
  const size_t last = loops ? 2 * frames : frames - 1;
  for (size_t i = first; i < last; ++i) {
    const double d2 = std::fabs(at(i + 1) - 2.0 * at(i) + at(i - 1));
    sum += d2 * d2;
    largest = std::max(largest, d2);
  }
  const double rms = std::sqrt(sum / static_cast<double>(last - first));
  return rms > 0.0 ? largest / rms : 0.0;
}

class EverySound : public ::testing::TestWithParam<Expected> {};

TEST_P(EverySound, IsStereoAt44100HzOfTheExpectedLength) {
  const Expected& e = GetParam();
  const Pcm& pcm = sound(e.name);
  EXPECT_EQ(pcm.sampleRate, 44100);
  EXPECT_EQ(pcm.channels, 2);
  ASSERT_TRUE(playable(pcm));
  EXPECT_GE(pcm.seconds(), e.minSeconds);
  EXPECT_LE(pcm.seconds(), e.maxSeconds);
}

TEST_P(EverySound, PeaksBelowFullScaleButIsClearlyAudible) {
  const int peak = peakOf(sound(GetParam().name));
  EXPECT_LE(peak, 32767 * 9 / 10) << "no clipping, and some headroom under the mixer";
  EXPECT_GE(peak, 32767 * 3 / 10) << "not lost under the other sounds";
}

TEST_P(EverySound, IsTheSameEveryTime) {
  const Pcm again = synthesizeSound(GetParam().name);
  const Pcm& first = sound(GetParam().name);
  ASSERT_EQ(again.samples.size(), first.samples.size());
  EXPECT_TRUE(again.samples == first.samples);
}

TEST_P(EverySound, HasNoHarshHighs) {
  const Expected& e = GetParam();
  EXPECT_LE(meanFrequencyHz(sound(e.name)), e.brightestHz);
}

TEST_P(EverySound, JoinsItsEndsWithoutAClick) {
  const Expected& e = GetParam();
  const Pcm& pcm = sound(e.name);
  EXPECT_EQ(isLoopingSound(e.name), e.loops);
  const size_t last = pcm.samples.size() - 2;
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side == 0 ? "left" : "right");
    const int first = pcm.samples[static_cast<size_t>(side)];
    const int end = pcm.samples[last + static_cast<size_t>(side)];
    if (e.loops) {
      // The seam is one more step of the signal: no bigger than its ordinary steps.
      const double seam = std::abs(first - end);
      EXPECT_LE(seam, 4.0 * rmsStep(pcm, side)) << "step from the last frame back to the first";
    } else {
      // An effect fades in from silence and out to silence.
      EXPECT_LE(std::abs(first), 64) << "first frame";
      EXPECT_LE(std::abs(end), 64) << "last frame";
    }
  }
}

TEST_P(EverySound, HasNoClicksAnywhere) {
  const Expected& e = GetParam();
  for (int side = 0; side < 2; ++side) {
    // The sounds measure 4 to 15; a jump of a few per cent of full scale measures well above 20.
    EXPECT_LE(sharpestCorner(sound(e.name), side, e.loops), 20.0) << (side == 0 ? "left" : "right");
  }
}

INSTANTIATE_TEST_SUITE_P(Sounds, EverySound, ::testing::ValuesIn(kSounds),
                         [](const auto& info) {
                           std::string name(info.param.name);
                           std::replace(name.begin(), name.end(), '-', '_');  // "giggle-low"
                           return name;
                         });

TEST(Synth, NamesEverySoundInOrder) {
  std::vector<std::string_view> expected;
  for (const Expected& e : kSounds) expected.push_back(e.name);
  EXPECT_EQ(soundNames(), expected);
}

// Each client's voice is her own: every answer of the low voice sits lower than the first
// client's, every one of the high voice higher.
TEST(Synth, TheClientsVoicesDifferInPitch) {
  for (const char* answer : {"giggle", "gasp", "splutter", "mm"}) {
    const double first = meanFrequencyHz(sound(answer));
    const double low = meanFrequencyHz(sound(std::string(answer) + "-low"));
    const double high = meanFrequencyHz(sound(std::string(answer) + "-high"));
    EXPECT_LT(low, first * 0.95) << answer << ": low " << low << " Hz, first " << first << " Hz";
    EXPECT_GT(high, first * 1.05) << answer << ": high " << high << " Hz, first " << first << " Hz";
  }
}

TEST(Synth, UnknownNamesGiveAnEmptySound) {
  for (const char* name : {"", "BG", "bg ", "music", "dryer2"}) {
    const Pcm pcm = synthesizeSound(name);
    EXPECT_TRUE(pcm.samples.empty())
        << "'" << name << "' gave " << pcm.samples.size() << " samples";
    EXPECT_FALSE(playable(pcm));
    EXPECT_FALSE(isLoopingSound(name));
  }
}

TEST(Synth, TheLoopsStartFromNearSilence) {
  // The first play of a loop starts from nothing, so its first frame must be faint too.
  for (const Expected& e : kSounds) {
    if (!e.loops) continue;
    const Pcm& pcm = sound(e.name);
    for (int side = 0; side < 2; ++side) {
      EXPECT_LE(std::abs(pcm.samples[static_cast<size_t>(side)]), 32767 / 50)
          << e.name << ", side " << side;
    }
  }
}

TEST(Synth, TheMusicSitsUnderTheEffects) {
  // Played at its channel volume of 0.5, the music is quieter than any effect on its own.
  const double music = 0.5 * rmsOf(sound("bg"));
  for (const Expected& e : kSounds) {
    if (std::string(e.name) == "bg") continue;
    EXPECT_LT(music, rmsOf(sound(e.name))) << "music RMS against " << e.name;
  }
}

TEST(Synth, LoadGameSoundsRegistersEverySoundWithItsLength) {
  RecordingAudio audio(static_cast<int>(std::size(kSounds)));
  loadGameSounds(audio);
  struct Started {
    const char* name;
    int channel;
    double endMs;
  };
  std::vector<Started> started;
  std::vector<double> probes;
  for (const Expected& e : kSounds) {
    const double endMs = sound(e.name).seconds() * 1000.0;
    started.push_back({e.name, audio.play(e.name, 1), endMs});
    ASSERT_GT(started.back().channel, 0) << e.name;
    probes.push_back(endMs - 0.5);
    probes.push_back(endMs);
  }
  std::sort(probes.begin(), probes.end());
  for (double ms : probes) {
    audio.advanceTo(ms);
    for (const Started& s : started) {
      EXPECT_EQ(audio.isPlaying(s.channel), ms < s.endMs)
          << s.name << " (" << s.endMs << " ms long) at " << ms << " ms";
    }
  }
}

}  // namespace
}  // namespace plum
