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
// SDL_mixer itself is opened with dlopen when the player opens (it and its codecs are a dozen
// libraries). The game makes its player with OpenAt::Later and opens it once the first frame is
// shown: until then the sounds wait to be made (their synthesis would share a small device's
// core with the first frame) and starts are answered and wait as they do for a sound being made;
// the worker makes them once the device is open, the first given first, and each start begins in
// the first pump after its sound is made.
//
// If SDL_mixer or the audio device cannot be opened (no library, no sound hardware, a broken
// driver, another player already holding the mixer) the player stays silent: loads are dropped, starts return 0 and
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
  /// The file SDL_mixer is opened from.
  static constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

  enum class OpenAt { Now, Later };

  /// With OpenAt::Now opens SDL_mixer from `library` and the audio device at 44100 Hz stereo with
  /// 16 mixer channels, silent if it cannot; with OpenAt::Later waits for open().
  explicit SdlMixerAudio(OpenAt when = OpenAt::Now, std::string library = kMixerLibrary);
  /// Stops every sound, frees them and closes the device.
  ~SdlMixerAudio() override;
  SdlMixerAudio(const SdlMixerAudio&) = delete;
  SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

  /// Opens SDL_mixer and the device if not tried yet; the sounds held begin in the pumps after it.
  /// Where either cannot be opened the player turns silent and the waiting starts end.
  void open();
  /// True when the device is open; false for the silent player and before open().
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

  struct Mixer;  // the functions of SDL_mixer the player calls, opened once for the process

 private:
  struct ChunkFree {
    void (*free)(Mix_Chunk*) = nullptr;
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

  static ChunkPtr chunkOf(const Mixer& mixer, const std::vector<uint8_t>& wav);
  bool openDevice();
  void addChunk(std::string_view name, ChunkPtr chunk);
  // Starts `name` on a free mixer channel as the start `owner` at its own `volume`.
  bool startOn(std::string_view name, int loops, int owner, double volume);
  Deferred* deferredOf(int channel);

  class Maker;  // the worker thread and its queue
  std::unique_ptr<Maker> maker_;

  enum class State { Waiting, Open, Silent };
  State state_ = State::Waiting;
  std::string library_;
  const Mixer* mix_ = nullptr;  // the opened library, while the device is open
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
