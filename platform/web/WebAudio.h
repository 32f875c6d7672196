#pragma once
// The game's sound through Web Audio, with the desktop mixer's rules: 16 channels at most play at
// once (a start with all of them busy returns 0), every start gets a new id that is never
// reused, a stopped sound fades out over a few milliseconds, and the global volume multiplies
// each channel's own. Browsers start sound only after a gesture: until the player's first tap
// there is no audio context: a looping sound (the music) started then waits for it and begins with
// that tap; a short effect returns 0, as on a desktop without a sound device.
//
// Sounds given by loadMade are made later, by makeNext (the page calls it once a frame after its
// first frame): on the page's worker, all asked for at once and taken in as they come, or where
// the page has no worker (or it failed) here, one a call, in the order given. A start of one not
// made yet makes it there and then, except before the first tap, when the music waits unmade.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioOut.h"

namespace plum::web {

class WebAudio final : public AudioOut {
 public:
  static constexpr int kChannels = 16;

  void load(std::string_view name, Pcm pcm) override;
  void loadMade(std::string_view name, std::function<Pcm()> make) override;
  /// One step of making the sounds loadMade kept (see above); false when none is left.
  bool makeNext();
  size_t unmade() const { return makers_.size(); }
  int play(std::string_view name, int loops) override;
  void stop(int channel) override;
  void setVolume(int channel, double volume) override;
  void stopAll() override;
  void setGlobalVolume(double volume) override;
  double globalVolume() const override { return global_; }
  bool isPlaying(int channel) const override;

 private:
  void forgetEnded();
  void make(std::string_view name);

  std::set<std::string, std::less<>> loaded_;
  struct Maker {
    std::string name;
    std::function<Pcm()> make;
    bool asked = false;  // of the page's worker
  };
  std::vector<Maker> makers_;  // oldest first
  struct Voice {
    double volume;  // its own
    std::string name;
  };
  std::map<int, Voice> playing_;  // by channel id
  int last_ = 0;
  double global_ = 1;
};

}  // namespace plum::web
