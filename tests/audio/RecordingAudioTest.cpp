/*
 * Drives a RecordingAudio through its public calls and checks what it reports back: the starts it
 * logs, how long a channel counts as playing, and how loud it is. The tests move time themselves
 * with advanceTo, so the end of a sound is probed on both sides of an exact millisecond without
 * waiting. A name needs a declared length or loaded samples before play returns a channel id above
 * 0; a refused start returns 0. The fixture supplies three sounds, and tests that need a clean
 * clock, other lengths or a small channel limit build their own recorder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/audio/RecordingAudio.h"

namespace plum {
namespace {

// Ordered comparisons with NaN are false, so a range check can let it slip through; it is tried
// below as a length, a time and a volume.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A recorder that knows the game's sounds by length only: music 10 s, a pop 0.1 s, a 1 s hum.
class RecordingAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio.declare("bg", 10.0);
    audio.declare("btn", 0.1);
    audio.declare("dryer", 1.0);
  }
  RecordingAudio audio;
};

TEST_F(RecordingAudioTest, CountsSuccessfulStartsPerName) {
  // "nope" was never declared, so its start is refused and must not count, while "towel" below is
  // not even played.
  for (const char* name : {"btn", "btn", "bg", "nope", "dryer", "btn"}) audio.play(name, 1);
  struct Count {
    const char* name;
    int expected;
  };
  for (const Count& c :
       {Count{"btn", 3}, Count{"bg", 1}, Count{"dryer", 1}, Count{"nope", 0}, Count{"towel", 0}}) {
    EXPECT_EQ(audio.started(c.name), c.expected) << "starts of " << c.name;
  }
}

TEST_F(RecordingAudioTest, RecordsEveryStartInOrderWithLoopsChannelAndTime) {
  const int music = audio.play("bg", 1000);
  audio.advanceTo(250.0);
  const int refused = audio.play("nope", 1);
  const int dryer = audio.play("dryer", 10);
  ASSERT_EQ(refused, 0);

  // The log and the counts differ on refusals: the refused "nope" has its own entry here, with
  // channel 0, though started() does not count it.
  const std::vector<RecordingAudio::Start>& s = audio.starts();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].name, "bg");
  EXPECT_EQ(s[0].loops, 1000);
  EXPECT_EQ(s[0].channel, music);
  EXPECT_EQ(s[0].atMs, 0.0);
  EXPECT_EQ(s[1].name, "nope");
  EXPECT_EQ(s[1].channel, 0);
  EXPECT_EQ(s[2].name, "dryer");
  EXPECT_EQ(s[2].loops, 10);
  EXPECT_EQ(s[2].channel, dryer);
  EXPECT_EQ(s[2].atMs, 250.0);
  EXPECT_EQ(audio.soundOf(dryer), "dryer");
}

TEST_F(RecordingAudioTest, StartsThatCannotHappenReturnZero) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to plain function pointers, so each row can carry its own
    // setup for the name "x".
    void (*prepare)(RecordingAudio&);
  };
  const Case kCases[] = {
      {"a name never loaded", [](RecordingAudio&) {}},
      {"an empty Pcm",
       [](RecordingAudio& a) {
         a.load("x", Pcm{44100, 2, {}});
       }},
      {"a Pcm without channels",
       [](RecordingAudio& a) {
         // Two samples over 0 channels make no whole frame, so no length can be worked out by
         // division.
         a.load("x", Pcm{44100, 0, {1, 2}});
       }},
      {"a length of zero", [](RecordingAudio& a) { a.declare("x", 0.0); }},
      {"a negative length", [](RecordingAudio& a) { a.declare("x", -1.0); }},
      {"a NaN length", [](RecordingAudio& a) { a.declare("x", kNaN); }},
      {"a good sound replaced by a bad one",
       [](RecordingAudio& a) {
         // The first call makes "x" playable; the empty Pcm must then take that away rather than
         // leave the old length of 1 s in force.
         a.declare("x", 1.0);
         a.load("x", Pcm{44100, 2, {}});
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new recorder for each row keeps an "x" set up by one case from reaching the next.
    RecordingAudio fresh;
    c.prepare(fresh);
    EXPECT_EQ(fresh.play("x", 1), 0);
    EXPECT_EQ(fresh.started("x"), 0);
    EXPECT_EQ(fresh.playingCount(), 0);
  }
}

TEST(RecordingAudioTiming, AChannelPlaysForLoopsTimesTheLength) {
  struct Case {
    double seconds;
    int loops;
    double startMs;
    double probeMs;
    bool playing;
  };
  // The end is start + length x loops and is itself outside the playing span. For the last two
  // rows that is 200 + 0.1 x 1000 x 1000 = 100200 ms, so 100199 still plays and 100200 does not.
  constexpr Case kCases[] = {
      {0.5, 1, 0.0, 0.0, true},
      {0.5, 1, 0.0, 499.9, true},
      {0.5, 1, 0.0, 500.0, false},
      {0.5, 3, 0.0, 1499.0, true},
      {0.5, 3, 0.0, 1500.0, false},
      {1.0, 0, 0.0, 999.0, true},  // fewer than 1 loop: once
      {1.0, -4, 0.0, 1000.0, false},
      {0.1, 1000, 200.0, 100199.0, true},
      {0.1, 1000, 200.0, 100200.0, false},
  };
  for (const Case& c : kCases) {
    RecordingAudio audio;
    audio.declare("s", c.seconds);
    audio.advanceTo(c.startMs);
    const int ch = audio.play("s", c.loops);
    ASSERT_GT(ch, 0);
    // The probe is an absolute clock time, not a delay counted from the start.
    audio.advanceTo(c.probeMs);
    EXPECT_EQ(audio.isPlaying(ch), c.playing) << c.seconds << " s x " << c.loops << " loops from "
                                              << c.startMs << " ms, at " << c.probeMs << " ms";
  }
}

TEST_F(RecordingAudioTest, LengthComesFromTheLoadedSamples) {
  struct Case {
    const char* what;
    Pcm pcm;
    double endMs;
  };
  // Length is samples / channels / rate: 44100 samples in stereo are 22050 frames, or 0.5 s at
  // 44100 Hz, and 2000 mono samples at 8000 Hz are 0.25 s.
  const Case kCases[] = {
      {"stereo 44100 Hz", Pcm{44100, 2, std::vector<int16_t>(2 * 22050, 0)}, 500.0},
      {"mono 8000 Hz", Pcm{8000, 1, std::vector<int16_t>(2000, 0)}, 250.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    RecordingAudio fresh;
    fresh.load("s", c.pcm);
    const int ch = fresh.play("s", 1);
    // A margin of 0.01 ms is less than one frame at 44100 Hz (about 0.023 ms), so a length one
    // frame too short fails here and one frame too long fails below.
    fresh.advanceTo(c.endMs - 0.01);
    EXPECT_TRUE(fresh.isPlaying(ch));
    fresh.advanceTo(c.endMs);
    EXPECT_FALSE(fresh.isPlaying(ch));
  }
}

TEST_F(RecordingAudioTest, TheClockNeverRunsBackwards) {
  const int ch = audio.play("btn", 1);  // until 100 ms
  audio.advanceTo(150.0);
  // 50 ms lies inside the pop's span of 0 to 100 ms, so a clock that went back there would make
  // the finished channel play again.
  for (double ms : {50.0, -1.0, kNaN}) {
    audio.advanceTo(ms);
    EXPECT_EQ(audio.nowMs(), 150.0) << "after advanceTo(" << ms << ")";
    EXPECT_FALSE(audio.isPlaying(ch));
  }
}

TEST_F(RecordingAudioTest, StartingASoundNeverStopsAnother) {
  const int music = audio.play("bg", 1000);
  // The same name twice must give two channels that sound together, not restart the first.
  const int first = audio.play("btn", 1);
  const int second = audio.play("btn", 1);
  const int dryer = audio.play("dryer", 10);
  for (int ch : {music, first, second, dryer}) EXPECT_TRUE(audio.isPlaying(ch)) << "channel " << ch;
  EXPECT_EQ(audio.playingCount(), 4);
}

TEST_F(RecordingAudioTest, StopAllStopsEveryChannel) {
  // A braced list is evaluated from left to right, so the ids stand in order of starting and
  // back() is the newest.
  const std::vector<int> ids{audio.play("bg", 1000), audio.play("btn", 1), audio.play("dryer", 10)};
  audio.stopAll();
  for (int ch : ids) EXPECT_FALSE(audio.isPlaying(ch)) << "channel " << ch;
  EXPECT_EQ(audio.playingCount(), 0);
  // Ids are not reused after stopAll, so an old id cannot come to mean a newer sound.
  EXPECT_GT(audio.play("bg", 1000), ids.back());
}

TEST(RecordingAudioLimits, RefusesAStartWhileEveryMixerChannelIsBusy) {
  RecordingAudio audio(2);
  audio.declare("s", 1.0);
  const int a = audio.play("s", 1);
  const int b = audio.play("s", 1);
  EXPECT_EQ(audio.play("s", 1), 0) << "a third sound on two channels";
  // The refused third start leaves the count at 2.
  EXPECT_EQ(audio.started("s"), 2);
  audio.stop(a);
  const int c = audio.play("s", 1);
  EXPECT_GT(c, b) << "a stopped channel frees its place";
  audio.advanceTo(1000.0);  // b and c end
  EXPECT_GT(audio.play("s", 1), 0) << "a finished channel frees its place";
}

TEST_F(RecordingAudioTest, ReplacingASoundStopsItsChannelsAndTakesTheNewLength) {
  const int old = audio.play("btn", 1);
  const int music = audio.play("bg", 1);
  audio.declare("btn", 2.0);
  // The clock still stands at 0 and the old pop would last until 100 ms, so only the replacement
  // can have ended it.
  EXPECT_FALSE(audio.isPlaying(old));
  EXPECT_TRUE(audio.isPlaying(music));
  const int fresh = audio.play("btn", 1);
  audio.advanceTo(1999.0);
  EXPECT_TRUE(audio.isPlaying(fresh)) << "the new sound lasts 2 s";
}

TEST_F(RecordingAudioTest, GlobalVolumeMultipliesEachChannelsOwnVolume) {
  struct Case {
    double own, global, audible;
  };
  constexpr Case kCases[] = {
      {1.0, 1.0, 1.0}, {0.5, 1.0, 0.5}, {0.5, 0.5, 0.25}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0},
  };
  for (const Case& c : kCases) {
    const int ch = audio.play("bg", 1000);
    audio.setVolume(ch, c.own);
    // The global volume carries over from row to row, so each row sets it again; otherwise the 0
    // of the fourth would silence the fifth.
    audio.setGlobalVolume(c.global);
    EXPECT_DOUBLE_EQ(audio.audibleVolume(ch), c.audible)
        << "own " << c.own << " x global " << c.global;
    EXPECT_DOUBLE_EQ(audio.volume(ch), c.own) << "the global volume leaves the own volume alone";
    EXPECT_DOUBLE_EQ(audio.globalVolume(), c.global);
    audio.stop(ch);
  }
}

TEST_F(RecordingAudioTest, VolumesOutsideTheRangeAreClampedAndNaNIsIgnored) {
  struct Case {
    double requested, expected;
  };
  constexpr Case kCases[] = {{0.3, 0.3}, {1.7, 1.0}, {-2.0, 0.0}, {kNaN, 0.6}};
  for (const Case& c : kCases) {
    const int ch = audio.play("bg", 1);
    // Starting from 0.6, which is neither limit, shows that NaN left the value alone instead of
    // being clamped to 0 or 1.
    audio.setVolume(ch, 0.6);
    audio.setVolume(ch, c.requested);
    EXPECT_DOUBLE_EQ(audio.volume(ch), c.expected) << "channel volume " << c.requested;
    audio.setGlobalVolume(0.6);
    audio.setGlobalVolume(c.requested);
    EXPECT_DOUBLE_EQ(audio.globalVolume(), c.expected) << "global volume " << c.requested;
    audio.stop(ch);
  }
}

TEST_F(RecordingAudioTest, AFinishedChannelKeepsItsVolumeButIsSilent) {
  const int pop = audio.play("btn", 1);
  audio.setVolume(pop, 0.4);
  // The pop lasts 0.1 s from time 0, so it has ended at exactly 100 ms.
  audio.advanceTo(100.0);
  audio.setVolume(pop, 0.9);  // too late: ignored
  EXPECT_DOUBLE_EQ(audio.volume(pop), 0.4);
  EXPECT_EQ(audio.audibleVolume(pop), 0.0);
  EXPECT_EQ(audio.volume(12345), 0.0) << "an id never given out";
}

TEST_F(RecordingAudioTest, ClearForgetsTheCountsButKeepsTheChannels) {
  const int music = audio.play("bg", 1000);
  audio.setVolume(music, 0.5);
  audio.play("btn", 1);
  // Only the log and its counts are wiped; the music plays on at its own volume.
  audio.clear();
  EXPECT_EQ(audio.started("bg"), 0);
  EXPECT_EQ(audio.started("btn"), 0);
  EXPECT_TRUE(audio.starts().empty());
  EXPECT_TRUE(audio.isPlaying(music));
  EXPECT_DOUBLE_EQ(audio.volume(music), 0.5);
  const int next = audio.play("btn", 1);
  EXPECT_GT(next, music) << "ids keep counting after clear";
  EXPECT_EQ(audio.started("btn"), 1);
}

}  // namespace
}  // namespace plum
