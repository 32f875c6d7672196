#pragma once
// The AudioOut of headless runs and tests: it plays nothing and remembers everything.
//
// It keeps each sound's length, so a channel ends by itself once the game clock passes its end:
// a channel started at time t with `loops` n of a sound of d seconds plays until t + n*d*1000 ms.
// The clock is whatever the caller says it is (advanceTo); the recorder never reads a wall clock.
// Like the device player it has a fixed number of mixer channels: a start while they are all busy
// is refused with 0, so a test sees the same limits as a player on a phone.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioOut.h"

namespace plum {

class RecordingAudio final : public AudioOut {
 public:
  /// How many sounds play at once by default; the device player has as many mixer channels.
  static constexpr int kDefaultMixerChannels = 16;

  /// One call of play(), in call order. `channel` is 0 when the start was refused.
  struct Start {
    std::string name;
    int loops = 1;
    int channel = 0;
    double atMs = 0.0;
  };

  /// A recorder with `mixerChannels` simultaneous sounds (at least 1), its clock at 0 ms.
  explicit RecordingAudio(int mixerChannels = kDefaultMixerChannels);

  void load(std::string_view name, Pcm pcm) override;
  /// Registers a sound by its length alone (no samples), for tests that only need the timing.
  /// A length that is not a positive finite number leaves the name without a sound.
  void declare(std::string_view name, double seconds);

  int play(std::string_view name, int loops) override;
  void stop(int channel) override;
  void setVolume(int channel, double volume) override;
  void stopAll() override;
  void setGlobalVolume(double volume) override;
  double globalVolume() const override { return globalVolume_; }
  bool isPlaying(int channel) const override;

  /// Moves the clock to `ms` (the game clock's time); channels whose end has come stop playing.
  /// The clock never runs backwards: an earlier time or NaN is ignored.
  void advanceTo(double ms);
  double nowMs() const { return nowMs_; }

  /// How many starts of `name` succeeded since construction or the last clear().
  int started(std::string_view name) const;
  /// Every play() since construction or the last clear(), refused ones included.
  const std::vector<Start>& starts() const { return starts_; }
  /// Forgets the counts and the list of starts; the channels keep playing as they were.
  void clear();

  /// The channel's own volume (0..1) as last set; 0 for an id this recorder never gave out.
  /// A finished or stopped channel keeps the volume it had.
  double volume(int channel) const;
  /// What the player would hear from the channel: own volume x global volume, 0 unless playing.
  double audibleVolume(int channel) const;
  /// The name the channel was started with; empty for an id this recorder never gave out.
  std::string_view soundOf(int channel) const;
  /// The number of channels playing now.
  int playingCount() const;

 private:
  struct Channel {
    std::string name;
    double endMs = 0.0;  // the end of its last loop, on the game clock
    double volume = 1.0;
    bool stopped = false;
  };

  bool playing(const Channel& c) const { return !c.stopped && nowMs_ < c.endMs; }
  Channel* live(int channel);
  const Channel* find(int channel) const;

  int mixerChannels_;
  std::map<std::string, double, std::less<>> lengths_;  // seconds of one play-through
  std::map<int, Channel> channels_;
  std::map<std::string, int, std::less<>> counts_;
  std::vector<Start> starts_;
  double nowMs_ = 0.0;
  double globalVolume_ = 1.0;
  int lastChannel_ = 0;
};

}  // namespace plum
