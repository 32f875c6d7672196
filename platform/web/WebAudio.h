#pragma once
// The game's sound through Web Audio, with the desktop mixer's rules: 16 channels at most play at
// once (a start with all of them busy returns 0), every start gets a new id that is never
// reused, a stopped sound fades out over a few milliseconds, and the global volume multiplies
// each channel's own. Browsers start sound only after a gesture: until the player's first tap
// there is no audio context and starts return 0, as on a desktop without a sound device.

#include <map>
#include <set>
#include <string>

#include "platform/audio/AudioOut.h"

namespace plum::web {

class WebAudio final : public AudioOut {
 public:
  static constexpr int kChannels = 16;

  void load(std::string_view name, Pcm pcm) override;
  int play(std::string_view name, int loops) override;
  void stop(int channel) override;
  void setVolume(int channel, double volume) override;
  void stopAll() override;
  void setGlobalVolume(double volume) override;
  double globalVolume() const override { return global_; }
  bool isPlaying(int channel) const override;

 private:
  void forgetEnded();

  std::set<std::string, std::less<>> loaded_;
  std::map<int, double> playing_;  // channel id -> its own volume
  int last_ = 0;
  double global_ = 1;
};

}  // namespace plum::web
