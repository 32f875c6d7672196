#pragma once
// The sound output the game plays through. Game code holds an AudioOut& and never sees SDL:
// the device player (SdlMixerAudio) and the headless recorder (RecordingAudio) both implement it.
//
// A channel id names one start of one sound. Ids are handed out in increasing order and never
// reused during a run, so an id kept after its sound ended can be stopped or given a volume
// safely: it no longer refers to anything and the call is ignored.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace plum {

struct Pcm {                       // 16-bit interleaved samples
  int sampleRate = 44100;
  int channels = 2;
  std::vector<int16_t> samples;
  double seconds() const;          // length of one play-through
};

/// True when a player can play this Pcm: 1 or 2 channels, a sample rate of 1000 to 384000 Hz,
/// at least one frame and a sample count that is a whole number of frames. (Pcm::seconds() is
/// in seconds, counts whole frames only, and is 0 without channels or sample rate.)
bool playable(const Pcm& pcm);

class AudioOut {
 public:
  virtual ~AudioOut() = default;
  /// Registers a sound under a name; replaces an earlier one of that name.
  /// Channels still playing the earlier one stop. A Pcm that is not playable() leaves the name
  /// without a sound, so later starts of it return 0.
  virtual void load(std::string_view name, Pcm pcm) = 0;
  /// Registers a sound that `make` computes: as load(name, make()), but a player may run `make`
  /// later, on another thread, so that start-up does not wait for it. `make` must depend on
  /// nothing but itself (it may run on any thread) and give the same Pcm every time. A start of
  /// the name plays its samples as load would have, waiting for `make` if it has not yet run.
  /// This default makes the sound at once.
  virtual void loadMade(std::string_view name, std::function<Pcm()> make) { load(name, make()); }
  /// Starts a sound from its beginning, played `loops` times in a row (1 = once).
  /// Returns a channel id > 0 that is never reused in the run, or 0 when it could not start
  /// (unknown name, no free channel). Starting a sound never stops another one.
  /// A loop count below 1 plays the sound once. A new channel starts at its own volume 1.
  virtual int play(std::string_view name, int loops) = 0;
  /// Stops a channel; an id that is 0, finished or already stopped is ignored.
  virtual void stop(int channel) = 0;
  /// The channel's own volume, 0..1; the global volume multiplies it.
  /// Values outside 0..1 are clamped; NaN and ids of channels that are not playing are ignored.
  virtual void setVolume(int channel, double volume) = 0;
  virtual void stopAll() = 0;
  /// Multiplies every channel's own volume (0 mutes everything without stopping anything).
  /// Clamped to 0..1 like setVolume; NaN is ignored. Starts at 1.
  virtual void setGlobalVolume(double volume) = 0;
  virtual double globalVolume() const = 0;
  virtual bool isPlaying(int channel) const = 0;
};

/// Clamps a requested volume to 0..1; NaN gives `previous`, so a bad value changes nothing.
double clampVolume(double requested, double previous);

}  // namespace plum
