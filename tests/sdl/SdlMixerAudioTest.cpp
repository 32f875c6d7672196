/*
 * Drives SdlMixerAudio through loading, starting, stopping, opening and closing, and checks the
 * results both through the player and by asking SDL_mixer directly. A start returns an id that
 * rises with each start, and mixerChannelOf turns a live id into a mixer channel, or -1 while the
 * sound waits or once it has ended. Sounds given to loadMade are produced on a worker and taken in
 * by pump(), so a test must pump before it expects them on the mixer. The device and
 * SDL_AUDIODRIVER are shared by the whole process: a player reads the driver when it opens, so the
 * variable is set first, and tests that change it set it back to "dummy".
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "platform/sdl/SdlMixerAudio.h"

namespace plum {
namespace {

// A quiet 440 Hz tone. The dummy driver mixes in real time, so a test that needs a sound to be
// still playing gives it a second and many loops.
Pcm tone(double seconds) {
  Pcm pcm;
  const auto frames = static_cast<size_t>(seconds * pcm.sampleRate);
  // Stereo samples are interleaved, left then right, so each frame takes two: at 44100 Hz, 0.1
  // seconds is 4410 frames and 8820 samples.
  pcm.samples.resize(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    const auto s =
        static_cast<int16_t>(1000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / pcm.sampleRate));
    pcm.samples[2 * i] = pcm.samples[2 * i + 1] = s;
  }
  return pcm;
}

class SdlMixerAudioTest : public ::testing::Test {
 protected:
  // Runs before the first fixture object exists. SetUp would be too late, because the audio member
  // is constructed, and opens the device, before SetUp is called.
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void SetUp() override {
    ASSERT_TRUE(audio.isOpen()) << "the dummy audio driver should always open";
    audio.load("long", tone(1.0));
  }
  // Mix_Volume of the mixer channel that plays `channel`.
  int mixerVolume(int channel) const {
    // The -1 must not be passed on: Mix_Volume takes channel -1 to mean all channels and would
    // answer with their average. A volume of -1 only asks and changes nothing.
    const int m = audio.mixerChannelOf(channel);
    return m < 0 ? -1 : Mix_Volume(m, -1);
  }

  // GoogleTest builds a new fixture for each test, so each one starts with its own player and no
  // ids or sounds left from the test before.
  SdlMixerAudio audio;
};

TEST_F(SdlMixerAudioTest, OpensTheDeviceAt44100HzStereoWith16Channels) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  // Mix_QuerySpec returns how many times the device has been opened, so 0 means closed.
  ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
  EXPECT_EQ(frequency, 44100);
  EXPECT_EQ(channels, 2);
  // An argument of -1 asks for the number of channels without changing it.
  EXPECT_EQ(Mix_AllocateChannels(-1), SdlMixerAudio::kMixerChannels);
  EXPECT_EQ(audio.globalVolume(), 1.0);
}

TEST_F(SdlMixerAudioTest, PlaysAndStops) {
  const int ch = audio.play("long", 1000);
  // Ids start above 0, since 0 is what play returns when nothing was started.
  ASSERT_GT(ch, 0);
  EXPECT_TRUE(audio.isPlaying(ch));
  EXPECT_EQ(mixerVolume(ch), MIX_MAX_VOLUME) << "a new channel plays at full volume";
  audio.stop(ch);
  EXPECT_FALSE(audio.isPlaying(ch));
  EXPECT_EQ(audio.mixerChannelOf(ch), -1);
  audio.stop(ch);  // twice: ignored
  audio.stop(0);
  EXPECT_FALSE(audio.isPlaying(0));
}

TEST_F(SdlMixerAudioTest, AFinishedIdNeverReachesTheNewerSoundOnItsMixerChannel) {
  const int old = audio.play("long", 1000);
  const int m = audio.mixerChannelOf(old);
  ASSERT_GE(m, 0);
  // Halts the channel behind the player's back, so the player has to find out from the mixer that
  // its id has ended.
  Mix_HaltChannel(m);  // as if the old sound had played to its end
  EXPECT_FALSE(audio.isPlaying(old));

  const int newer = audio.play("long", 1000);
  // The checks below mean something only if both ids have had the same mixer channel; otherwise
  // the old id could not touch the newer sound anyway.
  ASSERT_EQ(audio.mixerChannelOf(newer), m) << "the newer sound takes the freed mixer channel";
  // If this reached the newer sound, its volume would drop from 128 to about 12 and the last check
  // would fail.
  audio.setVolume(old, 0.1);
  audio.stop(old);
  EXPECT_TRUE(audio.isPlaying(newer));
  EXPECT_FALSE(audio.isPlaying(old));
  EXPECT_EQ(mixerVolume(newer), MIX_MAX_VOLUME);
}

// Pumps until every sound of loadMade has been taken in (at most about two seconds).
void pumpUntilMade(SdlMixerAudio& audio) {
  // 400 rounds of 5 ms give the two seconds. Running out of time is not reported here, so a caller
  // that depends on the sounds has to check for itself.
  for (int i = 0; i < 400 && audio.soundsBeingMade() > 0; ++i) {
    audio.pump();
    // The count is read again after pump(), so the round that takes in the last sound returns
    // without another sleep.
    if (audio.soundsBeingMade() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST_F(SdlMixerAudioTest, AMadeSoundIsMadeOnceOffTheCallersThreadAndAStartNeverWaitsForIt) {
  std::atomic<int> made{0};
  std::atomic<bool> onCaller{false}, slowFinished{false};
  const auto caller = std::this_thread::get_id();
  // The slow sound is held until the test lets it go (or two seconds pass, if a start waited).
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  audio.loadMade("slow", [&, released] {
    ++made;
    if (std::this_thread::get_id() == caller) onCaller = true;
    // The limit keeps a start that blocks from hanging the test: the wait would run out,
    // slowFinished would become true and the check after the starts would fail.
    released.wait_for(std::chrono::seconds(2));
    slowFinished = true;
    return tone(1.0);
  });
  audio.loadMade("quick", [&] {
    ++made;
    if (std::this_thread::get_id() == caller) onCaller = true;
    return tone(1.0);
  });
  // Started at once: all three are answered while the slow one is still being made.
  const int slow = audio.play("slow", 1000);
  const int quick = audio.play("quick", 1000);
  // A second start of the same unfinished sound gets its own id, so it can be stopped while the
  // first keeps waiting.
  const int stopped = audio.play("slow", 1000);
  EXPECT_FALSE(slowFinished.load()) << "a start never waits for its sound";
  EXPECT_GT(slow, 0);
  EXPECT_GT(quick, slow);
  EXPECT_GT(stopped, quick);
  EXPECT_TRUE(audio.isPlaying(slow));
  EXPECT_EQ(audio.mixerChannelOf(slow), -1) << "not on the mixer before it is made";
  audio.setVolume(slow, 0.5);
  audio.stop(stopped);
  EXPECT_FALSE(audio.isPlaying(stopped));

  release.set_value();
  pumpUntilMade(audio);
  ASSERT_EQ(audio.soundsBeingMade(), 0u);
  EXPECT_TRUE(audio.isPlaying(slow));
  EXPECT_TRUE(audio.isPlaying(quick));
  EXPECT_GE(audio.mixerChannelOf(slow), 0) << "begun once made";
  // MIX_MAX_VOLUME is 128, and 0.5 of it is 64.
  EXPECT_EQ(mixerVolume(slow), 64) << "the volume set while it waited";
  EXPECT_EQ(mixerVolume(quick), MIX_MAX_VOLUME);
  EXPECT_FALSE(audio.isPlaying(stopped)) << "a start stopped while it waited never begins";
  int onMixer = 0;
  // For a single channel Mix_Playing gives 1 or 0, so the sum counts busy channels: slow and quick
  // make 2, and the stopped start would make 3. It is taken before the next play, which would add
  // another.
  for (int m = 0; m < SdlMixerAudio::kMixerChannels; ++m) onMixer += Mix_Playing(m);
  EXPECT_EQ(onMixer, 2);
  EXPECT_GT(audio.play("slow", 1), stopped) << "started again from its chunk";
  EXPECT_EQ(made.load(), 2) << "each maker runs once";
  EXPECT_FALSE(onCaller.load()) << "makers run on the player's worker";
}

TEST_F(SdlMixerAudioTest, StartsWaitingForTheirSoundEndWithStopAllOrAReplacement) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Each maker gets a copy of this lambda with its own copy of the shared future, so a single
  // set_value lets both go.
  auto heldTone = [released] {
    released.wait_for(std::chrono::seconds(2));
    return tone(1.0);
  };
  audio.loadMade("a", heldTone);
  audio.loadMade("b", heldTone);
  const int a = audio.play("a", 1000);
  const int b = audio.play("b", 1000);
  ASSERT_EQ(audio.soundsBeingMade(), 2u) << "both starts wait for their sounds";
  EXPECT_TRUE(audio.isPlaying(a));
  audio.stopAll();
  EXPECT_FALSE(audio.isPlaying(a));
  EXPECT_FALSE(audio.isPlaying(b));
  const int again = audio.play("b", 1000);
  EXPECT_TRUE(audio.isPlaying(again));
  audio.load("b", tone(1.0));  // replaced before it was made
  EXPECT_FALSE(audio.isPlaying(again));
  release.set_value();
  pumpUntilMade(audio);
  for (int m = 0; m < SdlMixerAudio::kMixerChannels; ++m) EXPECT_EQ(Mix_Playing(m), 0) << "mixer channel " << m;
  // stopAll ended the start that waited for "a" but not the making of the sound, so it can be
  // started now.
  EXPECT_GT(audio.play("a", 1), again) << "the made sound still plays when asked";
}

TEST_F(SdlMixerAudioTest, AMadeSoundThatCannotPlayOrIsReplacedActsAsALoadedOne) {
  struct Case {
    const char* what;
    std::function<void(SdlMixerAudio&)> load;
    bool plays;
  };
  auto good = [] { return tone(0.5); };
  auto empty = [] { return Pcm{44100, 2, {}}; };
  // The return type has to be written out: a lambda that only throws would be deduced as void and
  // would not fit a maker that returns Pcm.
  auto failing = []() -> Pcm { throw std::runtime_error("no memory"); };
  const Case kCases[] = {
      {"a maker of an empty Pcm", [&](SdlMixerAudio& a) { a.loadMade("s", empty); }, false},
      {"a maker that throws", [&](SdlMixerAudio& a) { a.loadMade("s", failing); }, false},
      {"an empty maker", [&](SdlMixerAudio& a) { a.loadMade("s", {}); }, false},
      {"a bad maker replaced by a load",
       [&](SdlMixerAudio& a) {
         // The later call decides what the name holds, whichever kind it is; the next case has the
         // two the other way round.
         a.loadMade("s", empty);
         a.load("s", tone(0.5));
       },
       true},
      {"a load replaced by a bad maker",
       [&](SdlMixerAudio& a) {
         a.load("s", tone(0.5));
         a.loadMade("s", empty);
       },
       false},
      {"a good maker", [&](SdlMixerAudio& a) { a.loadMade("s", good); }, true},
  };
  for (const Case& c : kCases) {
    audio.load("s", Pcm{44100, 2, {}});  // no sound under the name before each case
    c.load(audio);
    // Started before pumping, so a maker's sound may still be pending and a bad one has to end a
    // start already waiting for it. A refused start gives 0, which also counts as not playing.
    const int id = audio.play("s", 1);
    pumpUntilMade(audio);
    EXPECT_EQ(audio.isPlaying(id), c.plays) << c.what;
    audio.stopAll();
  }
  const int playing = audio.play("long", 1000);
  audio.loadMade("long", good);
  EXPECT_FALSE(audio.isPlaying(playing)) << "replacing a sound by a maker stops its channels";
}

TEST_F(SdlMixerAudioTest, ASecondPlayerStaysSilent) {
  SdlMixerAudio second;
  EXPECT_FALSE(second.isOpen());
  second.load("long", tone(0.1));
  EXPECT_EQ(second.play("long", 1), 0);
  const int ch = audio.play("long", 1000);
  EXPECT_GT(ch, 0) << "the first player still works";
}

TEST(SdlMixerAudioMaking, ClosingWhileASoundIsMadeEndsAfterItAndDropsTheRest) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Declared outside the block because the makers hold a reference to it and the player must be
  // gone before it is.
  std::atomic<int> started{0};
  {
    SdlMixerAudio audio;
    ASSERT_TRUE(audio.isOpen());
    for (const char* name : {"a", "b", "c"})
      audio.loadMade(name, [&started] {
        ++started;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return tone(0.1);
      });
    // Gives the worker time to enter the first 100 ms maker, so the player normally closes in the
    // middle of it. The check allows 0 as well, in case the worker has not begun by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_LE(started.load(), 1) << "only the sound being made when the player closed may be finished";
}

TEST(SdlMixerAudioWithoutDevice, StaysSilentAndSafe) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    SdlMixerAudio audio;
    EXPECT_FALSE(audio.isOpen());
    audio.load("long", tone(0.1));
    EXPECT_EQ(audio.play("long", 1), 0);
    audio.stop(1);
    audio.setVolume(1, 0.5);
    audio.stopAll();
    audio.setGlobalVolume(0.25);
    // The global volume is remembered even though there is no device to apply it to.
    EXPECT_EQ(audio.globalVolume(), 0.25);
    EXPECT_FALSE(audio.isPlaying(1));
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlMixerAudio later;
  EXPECT_TRUE(later.isOpen()) << "a failed open leaves nothing behind";
}

// The game's player waits for open(): the sounds loaded before it are made after it, and the
// starts asked for meanwhile begin then, each at the volume it was given.
TEST(SdlMixerAudioOpenedLater, HoldsLoadsAndStartsUntilOpenAndThenPlaysThem) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::atomic<int> made{0};
  SdlMixerAudio audio(SdlMixerAudio::OpenAt::Later);
  audio.load("loaded", tone(1.0));
  audio.loadMade("made", [&] {
    ++made;
    return tone(1.0);
  });
  const int loaded = audio.play("loaded", 50);
  const int madeStart = audio.play("made", 50);
  ASSERT_GT(loaded, 0) << "a start before open is answered at once";
  ASSERT_GT(madeStart, 0);
  EXPECT_NE(loaded, madeStart);
  audio.setVolume(madeStart, 0.5);
  // Ten rounds of 5 ms leave a worker about 50 ms in which a maker run too early would show up in
  // the count.
  for (int i = 0; i < 10; ++i) {
    audio.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(made.load(), 0) << "nothing is made before the device opens";
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 0) << "the device stays closed until open()";
  EXPECT_FALSE(audio.isOpen());
  // A held start counts as playing although it has no mixer channel yet.
  EXPECT_TRUE(audio.isPlaying(loaded));
  EXPECT_EQ(audio.mixerChannelOf(loaded), -1);

  audio.open();
  ASSERT_TRUE(audio.isOpen());
  pumpUntilMade(audio);
  EXPECT_EQ(made.load(), 1);
  EXPECT_GE(audio.mixerChannelOf(loaded), 0) << "the held start begins after open";
  const int m = audio.mixerChannelOf(madeStart);
  ASSERT_GE(m, 0);
  EXPECT_EQ(Mix_Volume(m, -1), MIX_MAX_VOLUME / 2);
  EXPECT_GT(audio.play("loaded", 1), madeStart) << "and the player plays on as one opened at once";
}

// Without SDL_mixer (no file, or a file without its functions) or without a device the game plays
// silent: the starts that waited end, and every call after is a harmless no-op.
TEST(SdlMixerAudioFallbacks, WithoutTheLibraryOrADeviceThePlayerTurnsSilent) {
  struct Case {
    const char* what;
    const char* library;
    const char* driver;
    SdlMixerAudio::OpenAt when;
  };
  const Case cases[] = {
      {"no such library, opened later", "libno-such-mixer.so.0", "dummy", SdlMixerAudio::OpenAt::Later},
      {"no such library, opened at once", "libno-such-mixer.so.0", "dummy", SdlMixerAudio::OpenAt::Now},
      {"a library without the mixer's functions", "libSDL2-2.0.so.0", "dummy", SdlMixerAudio::OpenAt::Later},
      {"no audio device", SdlMixerAudio::kMixerLibrary, "no-such-driver", SdlMixerAudio::OpenAt::Later},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    {
      SdlMixerAudio audio(c.when, c.library);
      audio.load("long", tone(0.1));
      audio.loadMade("made", [] { return tone(0.1); });
      const int early = audio.play("made", 1);
      // Opened later, the player cannot know yet that it will fail, so it hands out an id; opened
      // at once, it has already failed and answers 0.
      EXPECT_EQ(early > 0, c.when == SdlMixerAudio::OpenAt::Later) << "got " << early;
      audio.open();
      EXPECT_FALSE(audio.isOpen());
      EXPECT_FALSE(audio.isPlaying(early)) << "a start that waited for the device ends";
      audio.pump();
      // The sound queued before the failed open is dropped, so nothing is left to wait for.
      EXPECT_EQ(audio.soundsBeingMade(), 0u);
      EXPECT_EQ(audio.play("long", 1), 0);
      audio.load("long", tone(0.1));
      audio.setVolume(early, 0.5);
      audio.stop(early);
      audio.stopAll();
      audio.setGlobalVolume(0.25);
      EXPECT_EQ(audio.globalVolume(), 0.25);
    }
    // The silent player is already destroyed here, so the next one opens with a working driver and
    // the default library, and would fail only if something had been left over.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlMixerAudio later;
    EXPECT_TRUE(later.isOpen()) << "a silent player leaves nothing behind";
  }
}

}  // namespace
}  // namespace plum
