// One contract, every player: the rules AudioOut.h states, checked on each player the build has,
// so the recorder the tests and scenarios hear cannot drift from the players that ship. The
// recorder runs on every build; the SDL mixer on the desktop's, on SDL's dummy driver (it mixes
// in real time and plays nothing); the page's Web Audio player on the WebAssembly build under
// node, on a stand-in for the browser's audio context made as the first tap makes it. Each
// player's driver says only how to make one, how a short sound comes to its end by itself, and
// how loud a channel is to the ear.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/audio/RecordingAudio.h"

#ifdef PLUM_AUDIO_MIXER
#include <SDL_mixer.h>

#include <cstdlib>

#include "platform/sdl/SdlMixerAudio.h"
#endif

#ifdef PLUM_AUDIO_WEB
#include <emscripten.h>

#include "../web/FirstTap.h"
#include "platform/web/WebAudio.h"
#endif

namespace plum {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The short sound's length; the long one is a second played a thousand times.
constexpr double kShortSeconds = 0.1;

// A quiet 440 Hz stereo tone.
Pcm tone(double seconds) {
  Pcm pcm;
  const auto frames = static_cast<size_t>(seconds * pcm.sampleRate);
  pcm.samples.resize(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    const auto s = static_cast<int16_t>(1000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / pcm.sampleRate));
    pcm.samples[2 * i] = pcm.samples[2 * i + 1] = s;
  }
  return pcm;
}

struct RecorderDriver {
  static constexpr int kChannels = RecordingAudio::kDefaultMixerChannels;
  RecordingAudio player;
  bool open() const { return true; }
  /// The short sound on `channel` has played to its end: the clock passes it.
  void finish(int) { player.advanceTo(player.nowMs() + kShortSeconds * 1000); }
  double audible(int channel) const { return player.audibleVolume(channel); }
};

#ifdef PLUM_AUDIO_MIXER
struct MixerDriver {
  static constexpr int kChannels = SdlMixerAudio::kMixerChannels;
  MixerDriver() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  SdlMixerAudio player;
  bool open() const { return player.isOpen(); }
  /// The short sound on `channel` has played to its end: its mixer channel halts, as at its end.
  void finish(int channel) {
    if (int m = player.mixerChannelOf(channel); m >= 0) Mix_HaltChannel(m);
  }
  /// The mixer channel's volume, 0 .. 1; 0 when the id plays on none.
  double audible(int channel) const {
    const int m = player.mixerChannelOf(channel);
    return m < 0 ? 0 : Mix_Volume(m, -1) / double(MIX_MAX_VOLUME);
  }
};
#endif

#ifdef PLUM_AUDIO_WEB
struct WebDriver {
  static constexpr int kChannels = web::WebAudio::kChannels;
  WebDriver() {
    // The page's sound state is the page's, not the player's: each driver starts it afresh,
    // with the audio context the player's first tap makes.
    emscripten_run_script("PW.audio = null; PW.master = null; PW.voices = {}; PW.sounds = {}; PW.pending = {}; PW.volume = 1;");
    test::firstTap();
  }
  web::WebAudio player;
  bool open() const { return EM_ASM_INT({ return PW.audio ? 1 : 0; }) == 1; }
  /// The short sound on `channel` has played to its end: its source says it ended.
  void finish(int channel) {
    EM_ASM({ var v = PW.voices[$0]; if (v && v.source) v.source.onended(); }, channel);
  }
  /// The voice's gain times the master gain; 0 when the id has no voice.
  double audible(int channel) const {
    return EM_ASM_DOUBLE({ var v = PW.voices[$0]; return v && v.gain ? v.gain.gain.value * PW.master.gain.value : 0; },
                         channel);
  }
};
#endif

template <typename Driver>
class AudioOutContract : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver_->open()) << "the player should always open here";
    audio().load("long", tone(1.0));
    audio().load("short", tone(kShortSeconds));
  }
  AudioOut& audio() { return driver_->player; }
  Driver& driver() { return *driver_; }
  int playLong() { return audio().play("long", 1000); }

  std::unique_ptr<Driver> driver_ = std::make_unique<Driver>();
};

#if defined(PLUM_AUDIO_MIXER)
using Players = ::testing::Types<RecorderDriver, MixerDriver>;
#elif defined(PLUM_AUDIO_WEB)
using Players = ::testing::Types<RecorderDriver, WebDriver>;
#else
using Players = ::testing::Types<RecorderDriver>;
#endif
TYPED_TEST_SUITE(AudioOutContract, Players);

TYPED_TEST(AudioOutContract, ANameWithoutAPlayableSoundStartsNothing) {
  struct Case {
    const char* what;
    Pcm pcm;
  };
  const Case kCases[] = {
      {"an empty Pcm", Pcm{44100, 2, {}}},
      {"a Pcm without channels", Pcm{44100, 0, {1, 2}}},
      {"half a frame", Pcm{44100, 2, {1, 2, 3}}},
      {"no sample rate", Pcm{0, 2, {1, 2}}},
  };
  EXPECT_EQ(this->audio().play("never-loaded", 1), 0);
  for (const Case& c : kCases) {
    this->audio().load("bad", c.pcm);
    EXPECT_EQ(this->audio().play("bad", 1), 0) << c.what;
  }
  const int playing = this->playLong();
  this->audio().load("long", Pcm{44100, 2, {}});
  EXPECT_EQ(this->audio().play("long", 1), 0) << "a good sound replaced by a bad one";
  EXPECT_FALSE(this->audio().isPlaying(playing)) << "and its channel stopped";
}

TYPED_TEST(AudioOutContract, IdsArePositiveIncreasingAndNeverReused) {
  std::vector<int> ids;
  for (int round = 0; round < 3; ++round) {
    ids.push_back(this->audio().play("short", 1));
    this->driver().finish(ids.back());
    ids.push_back(this->playLong());
    this->audio().stop(ids.back());
    ids.push_back(this->playLong());
    this->audio().stopAll();
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_GT(ids[i], 0) << "id #" << i;
    if (i > 0) {
      EXPECT_GT(ids[i], ids[i - 1]) << "id #" << i << " after " << ids[i - 1];
    }
  }
}

TYPED_TEST(AudioOutContract, StartingASoundNeverStopsAnother) {
  const std::vector<int> ids{this->playLong(), this->audio().play("short", 1), this->audio().play("short", 1),
                             this->playLong()};
  for (int ch : ids) EXPECT_TRUE(this->audio().isPlaying(ch)) << "channel " << ch;
}

TYPED_TEST(AudioOutContract, StopEndsOnlyItsOwnChannel) {
  const int music = this->playLong();
  const int other = this->playLong();
  this->audio().stop(other);
  EXPECT_FALSE(this->audio().isPlaying(other));
  EXPECT_TRUE(this->audio().isPlaying(music));
  this->audio().stop(other);  // a second stop is ignored
  this->audio().stop(0);
  EXPECT_TRUE(this->audio().isPlaying(music));
  EXPECT_FALSE(this->audio().isPlaying(0));
}

TYPED_TEST(AudioOutContract, StaleIdsReachNothing) {
  struct Case {
    const char* what;
    int (*makeStale)(TypeParam&);
  };
  const Case kCases[] = {
      {"finished",
       [](TypeParam& d) {
         int c = d.player.play("short", 1);
         d.finish(c);
         return c;
       }},
      {"stopped",
       [](TypeParam& d) {
         int c = d.player.play("long", 1000);
         d.player.stop(c);
         return c;
       }},
      {"stopped by stopAll",
       [](TypeParam& d) {
         int c = d.player.play("long", 1000);
         d.player.stopAll();
         return c;
       }},
      {"the idle id 0", [](TypeParam&) { return 0; }},
      {"a negative id", [](TypeParam&) { return -3; }},
      {"an id never given out", [](TypeParam&) { return 999; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const int stale = c.makeStale(this->driver());
    EXPECT_FALSE(this->audio().isPlaying(stale));
    const int newer = this->playLong();
    this->audio().setVolume(stale, 0.25);
    this->audio().stop(stale);
    EXPECT_FALSE(this->audio().isPlaying(stale));
    EXPECT_TRUE(this->audio().isPlaying(newer));
    EXPECT_DOUBLE_EQ(this->driver().audible(newer), 1.0) << "a new channel at its own volume 1";
    this->audio().stopAll();
  }
}

TYPED_TEST(AudioOutContract, StopAllStopsEveryChannelAndIdsGoOn) {
  const std::vector<int> ids{this->playLong(), this->audio().play("short", 1), this->playLong()};
  this->audio().stopAll();
  for (int ch : ids) EXPECT_FALSE(this->audio().isPlaying(ch)) << "channel " << ch;
  EXPECT_GT(this->playLong(), ids.back());
}

TYPED_TEST(AudioOutContract, RefusesAStartWhileEveryChannelIsBusy) {
  std::vector<int> ids;
  for (int i = 0; i < TypeParam::kChannels; ++i) {
    ids.push_back(i == 5 ? this->audio().play("short", 1) : this->playLong());
    ASSERT_GT(ids.back(), 0) << "start " << i;
  }
  EXPECT_EQ(this->playLong(), 0) << "one more than the channels";
  // (A stopped channel frees its place once its sound has gone: at once on the recorder, after
  // the few milliseconds of the mixer's fade-out.)
  this->driver().finish(ids[5]);
  EXPECT_GT(this->playLong(), ids.back()) << "a finished channel frees its place";
  EXPECT_EQ(this->playLong(), 0);
}

TYPED_TEST(AudioOutContract, ReplacingASoundStopsItsChannelsOnly) {
  this->audio().load("other", tone(1.0));
  const int old = this->playLong();
  const int other = this->audio().play("other", 1000);
  this->audio().load("long", tone(0.5));
  EXPECT_FALSE(this->audio().isPlaying(old));
  EXPECT_TRUE(this->audio().isPlaying(other));
  EXPECT_GT(this->playLong(), other) << "the new sound plays";
}

TYPED_TEST(AudioOutContract, WhatIsHeardIsTheOwnVolumeTimesTheGlobalOneEachClamped) {
  struct Case {
    double own, global, audible;
  };
  // Halves and quarters: exact on the mixer's 128 steps too.
  constexpr Case kCases[] = {
      {1.0, 1.0, 1.0}, {0.5, 1.0, 0.5}, {0.5, 0.5, 0.25}, {1.0, 0.0, 0.0},
      {0.0, 1.0, 0.0}, {3.0, 1.0, 1.0}, {-1.0, 1.0, 0.0}, {1.0, 7.0, 1.0},
  };
  EXPECT_EQ(this->audio().globalVolume(), 1.0) << "the global volume starts at 1";
  for (const Case& c : kCases) {
    // Both orders: the global volume set after the channel started, and before.
    this->audio().setGlobalVolume(1.0);
    const int before = this->playLong();
    this->audio().setVolume(before, c.own);
    this->audio().setGlobalVolume(c.global);
    const int after = this->playLong();
    this->audio().setVolume(after, c.own);
    EXPECT_DOUBLE_EQ(this->driver().audible(before), c.audible) << "own " << c.own << " then global " << c.global;
    EXPECT_DOUBLE_EQ(this->driver().audible(after), c.audible) << "global " << c.global << " then own " << c.own;
    EXPECT_DOUBLE_EQ(this->audio().globalVolume(), std::clamp(c.global, 0.0, 1.0));
    this->audio().stopAll();
  }
}

TYPED_TEST(AudioOutContract, NaNChangesNoVolume) {
  const int ch = this->playLong();
  this->audio().setVolume(ch, 0.5);
  this->audio().setGlobalVolume(0.5);
  this->audio().setVolume(ch, kNaN);
  this->audio().setGlobalVolume(kNaN);
  EXPECT_DOUBLE_EQ(this->audio().globalVolume(), 0.5);
  EXPECT_DOUBLE_EQ(this->driver().audible(ch), 0.25);
}

TYPED_TEST(AudioOutContract, MutingKeepsEverythingPlaying) {
  const int music = this->playLong();
  this->audio().setVolume(music, 0.5);
  this->audio().setGlobalVolume(0.0);
  EXPECT_TRUE(this->audio().isPlaying(music));
  EXPECT_EQ(this->driver().audible(music), 0.0);
  const int pop = this->audio().play("short", 1);
  EXPECT_GT(pop, 0) << "sounds still start while muted";
  EXPECT_EQ(this->driver().audible(pop), 0.0);
  this->audio().setGlobalVolume(1.0);
  EXPECT_DOUBLE_EQ(this->driver().audible(music), 0.5) << "the music comes back at its own volume";
}

}  // namespace
}  // namespace plum
