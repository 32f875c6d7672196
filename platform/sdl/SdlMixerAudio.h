#pragma once
// The AudioOut of the game on a device, on SDL2_mixer.
//
// Each of our channel ids is a single start; the mixer has a small fixed set of channels that
// are used again and again. A slot table remembers which id started last on each mixer channel,
// and a mixer channel only answers to that id while it is still playing. An id whose sound ended
// therefore never reaches a newer sound that was given the same mixer channel.
//
// A stop fades the sound out over 15 ms instead of cutting it, which would click; its id stops
// playing at once, and the fading mixer channel is not reused until it is quiet.
//
// Sounds registered with loadMade are made on the player's own worker thread, one after another
// in the order given, converted there into mixer chunks, and taken in on the caller's thread by
// pump() (which every start runs too). A start that comes before its sound is made never waits:
// it gets its id at once, counts as playing, takes stops and volumes, and the sound begins in the
// first pump after it is made (a sound that cannot be made never begins).
//
// If the audio device cannot be opened (no sound hardware, a broken driver, another player
// already holding the mixer) the player stays silent: loads are dropped, starts return 0 and
// everything else is a harmless no-op, so the game runs on without sound.

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioOut.h"

struct Mix_Chunk;

namespace plum {

class SdlMixerAudio final : public AudioOut {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kMixerChannels = 16;

  /// Opens the audio device at 44100 Hz stereo with 16 mixer channels; silent if it cannot.
  SdlMixerAudio();
  /// Stops every sound, frees them and closes the device.
  ~SdlMixerAudio() override;
  SdlMixerAudio(const SdlMixerAudio&) = delete;
  SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

  /// True when the device is open; false for the silent player.
  bool isOpen() const { return open_; }

  void load(std::string_view name, Pcm pcm) override;
  void loadMade(std::string_view name, std::function<Pcm()> make) override;
  int play(std::string_view name, int loops) override;
  void stop(int channel) override;
  void setVolume(int channel, double volume) override;
  void stopAll() override;
  void setGlobalVolume(double volume) override;
  double globalVolume() const override { return globalVolume_; }
  bool isPlaying(int channel) const override;

  /// The mixer channel (0..15) that plays `channel` now, or -1. For tests and diagnostics.
  int mixerChannelOf(int channel) const;
  /// Takes in the sounds made since the last pump and begins the starts that waited for them.
  /// Cheap when nothing is ready; the window calls it between frames.
  void pump();
  /// Sounds of loadMade not yet taken in by a pump.
  size_t soundsBeingMade() const { return pending_.size(); }

 private:
  struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const;
  };
  using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;

  // What we know about one mixer channel: the id of the last start on it and its own volume.
  struct Slot {
    int owner = 0;
    double volume = 1.0;
    const Mix_Chunk* chunk = nullptr;
  };

  void applyVolume(int mixerChannel) const;
  // Drops the chunk of `name`, forgetting the mixer channels that played it.
  void forget(std::string_view name);
  // A start of the game that came before its sound was made.
  struct Deferred {
    int owner;
    std::string name;
    int loops;
    double volume;
  };

  static ChunkPtr chunkOf(const std::vector<uint8_t>& wav);
  void addChunk(std::string_view name, ChunkPtr chunk);
  // Starts `name` on a free mixer channel as the start `owner` at its own `volume`.
  bool startOn(std::string_view name, int loops, int owner, double volume);
  Deferred* deferredOf(int channel);

  class Maker;  // the worker thread and its queue
  std::unique_ptr<Maker> maker_;

  bool open_ = false;
  std::map<std::string, ChunkPtr, std::less<>> chunks_;
  // Sounds of loadMade not yet taken into chunks: ready or still being made.
  std::map<std::string, std::future<ChunkPtr>, std::less<>> pending_;
  std::vector<Deferred> deferred_;
  std::vector<Slot> slots_;
  double globalVolume_ = 1.0;
  int lastChannel_ = 0;
};

}  // namespace plum
