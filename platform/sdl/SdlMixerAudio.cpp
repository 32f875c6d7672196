#include "platform/sdl/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/audio/Wav.h"
#include "platform/core/LateLibrary.h"

namespace plum {
namespace {

// The mixer's channels are process-wide, so only one player may drive them; a second player
// made while the first is alive stays silent rather than fighting over the same channels.
bool gMixerTaken = false;

constexpr int kBufferFrames = 1024;  // about 23 ms at 44100 Hz
// A stopped sound fades out over this long instead of being cut, which would click (the music
// and the dryer are stopped in the middle of a note).
constexpr int kStopFadeMs = 15;

}  // namespace

// SDL_mixer is opened with dlopen when the player opens, not at start: with its codecs it is about
// a dozen libraries that the first frame does not need. These are the functions the player calls.
struct SdlMixerAudio::Mixer {
  int (*openAudio)(int, Uint16, int, int) = nullptr;
  void (*closeAudio)() = nullptr;
  int (*allocateChannels)(int) = nullptr;
  Mix_Chunk* (*loadWavRw)(SDL_RWops*, int) = nullptr;
  void (*freeChunk)(Mix_Chunk*) = nullptr;
  int (*playChannel)(int, Mix_Chunk*, int) = nullptr;
  int (*playing)(int) = nullptr;
  int (*haltChannel)(int) = nullptr;
  int (*fadeOutChannel)(int, int) = nullptr;
  int (*volume)(int, int) = nullptr;
  bool ok = false;
};

namespace {

// Binds the functions the player calls. Not ok when the library cannot be opened or lacks a
// function: the player then stays silent, as with no audio device.
void bindMixer(void* l, SdlMixerAudio::Mixer& m) {
  if (!l) {
    SDL_Log("sound: cannot open SDL_mixer (%s); playing silently", dlerror());
    return;
  }
  m.ok = bindSymbol(l, "Mix_OpenAudio", m.openAudio) && bindSymbol(l, "Mix_CloseAudio", m.closeAudio) &&
         bindSymbol(l, "Mix_AllocateChannels", m.allocateChannels) && bindSymbol(l, "Mix_LoadWAV_RW", m.loadWavRw) &&
         bindSymbol(l, "Mix_FreeChunk", m.freeChunk) && bindSymbol(l, "Mix_PlayChannel", m.playChannel) &&
         bindSymbol(l, "Mix_Playing", m.playing) && bindSymbol(l, "Mix_HaltChannel", m.haltChannel) &&
         bindSymbol(l, "Mix_FadeOutChannel", m.fadeOutChannel) && bindSymbol(l, "Mix_Volume", m.volume);
  if (!m.ok) SDL_Log("sound: SDL_mixer lacks a function the player needs; playing silently");
}

const SdlMixerAudio::Mixer& mixerFrom(const std::string& file) {
  return openOnce<SdlMixerAudio::Mixer>(file, bindMixer);
}

}  // namespace

// Runs the makers of loadMade in order on one thread, each sound's WAV bytes handed back through
// a future. One thread, not one per sound: on a small device the music, which start-up plays
// first, must not share the cores with the effects.
class SdlMixerAudio::Maker {
 public:
  Maker() : thread_([this] { work(); }) {}
  // Lets the worker make the sounds into chunks of `mixer`, once the device is open. Until then
  // it makes nothing: on a device with one core the sounds' synthesis would hold up the first
  // frame by a third.
  void release(const Mixer& mixer) {
    {
      std::lock_guard lock(mutex_);
      mixer_ = &mixer;
    }
    wake_.notify_all();
  }
  ~Maker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();  // ends after the sound being made; the others are dropped
  }
  std::future<ChunkPtr> add(std::function<Pcm()> make) {
    std::promise<ChunkPtr> done;
    auto result = done.get_future();
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back({std::move(make), std::move(done)});
    }
    wake_.notify_one();
    return result;
  }

 private:
  struct Job {
    std::function<Pcm()> make;
    std::promise<ChunkPtr> done;
  };
  void work() {
    for (;;) {
      Job job;
      const Mixer* mixer = nullptr;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || (mixer_ != nullptr && !jobs_.empty()); });
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        mixer = mixer_;
      }
      // A maker that fails (out of memory) leaves its name without a sound, as an unplayable
      // Pcm does. The mixer's conversion to the device's format is done here too: for the
      // music it is a copy of several megabytes.
      ChunkPtr chunk;
      try {
        chunk = chunkOf(*mixer, encodeWav(job.make()));
      } catch (...) {
        chunk.reset();
      }
      job.done.set_value(std::move(chunk));
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  const Mixer* mixer_ = nullptr;
  std::thread thread_;
};

void SdlMixerAudio::ChunkFree::operator()(Mix_Chunk* chunk) const {
  if (free != nullptr) free(chunk);
}

SdlMixerAudio::SdlMixerAudio(OpenAt when, std::string library) : library_(std::move(library)) {
  if (when == OpenAt::Now) open();
}

void SdlMixerAudio::open() {
  if (state_ != State::Waiting) return;
  state_ = openDevice() ? State::Open : State::Silent;
  open_ = state_ == State::Open;
  if (!open_) {
    // Starts that waited for the device are dropped, and the sounds held for it are not made:
    // the worker has begun none of them, so it ends at once.
    deferred_.clear();
    pending_.clear();
    maker_.reset();
    return;
  }
  if (maker_) maker_->release(*mix_);
}

bool SdlMixerAudio::openDevice() {
  if (gMixerTaken) {
    SDL_Log("sound: another player holds the mixer; this one stays silent");
    return false;
  }
  const Mixer& mixer = mixerFrom(library_);
  if (!mixer.ok) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    SDL_Log("sound: no audio (%s); playing silently", SDL_GetError());
    return false;
  }
  if (mixer.openAudio(kSampleRate, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
    SDL_Log("sound: cannot open the audio device (%s); playing silently", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  const int channels = mixer.allocateChannels(kMixerChannels);
  slots_.assign(static_cast<size_t>(std::max(0, channels)), Slot{});
  mix_ = &mixer;
  gMixerTaken = true;
  return true;
}

SdlMixerAudio::~SdlMixerAudio() {
  deferred_.clear();
  pending_.clear();
  maker_.reset();  // ends the worker before the device closes
  if (!open_) return;
  mix_->haltChannel(-1);
  chunks_.clear();  // frees every chunk while the device is still open
  mix_->closeAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gMixerTaken = false;
}

void SdlMixerAudio::forget(std::string_view name) {
  if (const auto p = pending_.find(name); p != pending_.end()) pending_.erase(p);
  std::erase_if(deferred_, [name](const Deferred& d) { return d.name == name; });
  const auto it = chunks_.find(name);
  if (it == chunks_.end()) return;
  // Freeing a chunk halts its mixer channels; forget their owners so no id points at them.
  for (Slot& slot : slots_) {
    if (slot.chunk == it->second.get()) slot = Slot{};
  }
  chunks_.erase(it);
}

void SdlMixerAudio::load(std::string_view name, Pcm pcm) {
  if (state_ == State::Waiting) {
    // Held for the device like a made sound: its chunk is made on the worker once it opens.
    loadMade(name, [pcm = std::move(pcm)] { return pcm; });
    return;
  }
  if (!open_) return;
  forget(name);
  addChunk(name, chunkOf(*mix_, encodeWav(pcm)));
}

void SdlMixerAudio::loadMade(std::string_view name, std::function<Pcm()> make) {
  if (state_ == State::Silent || !make) return;
  forget(name);
  if (!maker_) {
    maker_ = std::make_unique<Maker>();
    if (open_) maker_->release(*mix_);
  }
  pending_.emplace(std::string(name), maker_->add(std::move(make)));
}

SdlMixerAudio::ChunkPtr SdlMixerAudio::chunkOf(const Mixer& mixer, const std::vector<uint8_t>& wav) {
  if (wav.empty()) return nullptr;
  // The mixer converts the WAV to the device's own format while loading it.
  SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  if (rw == nullptr) return nullptr;
  Mix_Chunk* chunk = mixer.loadWavRw(rw, 1);
  if (chunk == nullptr) SDL_Log("sound: cannot load a sound (%s)", SDL_GetError());
  return ChunkPtr(chunk, ChunkFree{mixer.freeChunk});
}

void SdlMixerAudio::addChunk(std::string_view name, ChunkPtr chunk) {
  if (!chunk) return;
  chunks_.emplace(std::string(name), std::move(chunk));
}

void SdlMixerAudio::pump() {
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++it;
      continue;
    }
    ChunkPtr chunk = it->second.get();
    const std::string name = it->first;
    it = pending_.erase(it);
    addChunk(name, std::move(chunk));
  }
  // Starts that came before their sound was made begin now, in the order they came.
  for (auto d = deferred_.begin(); d != deferred_.end();) {
    if (pending_.find(d->name) != pending_.end()) {
      ++d;
      continue;
    }
    const Deferred start = std::move(*d);
    d = deferred_.erase(d);
    startOn(start.name, start.loops, start.owner, start.volume);
  }
}

int SdlMixerAudio::play(std::string_view name, int loops) {
  if (state_ == State::Silent) return 0;
  pump();
  if (pending_.find(name) != pending_.end()) {
    // Not made yet (or the device not open yet): the start is answered now and the sound begins
    // as soon as it is made.
    deferred_.push_back({++lastChannel_, std::string(name), loops, 1.0});
    return deferred_.back().owner;
  }
  if (!open_) return 0;
  const int owner = lastChannel_ + 1;
  if (!startOn(name, loops, owner, 1.0)) return 0;
  lastChannel_ = owner;
  return owner;
}

bool SdlMixerAudio::startOn(std::string_view name, int loops, int owner, double volume) {
  const auto it = chunks_.find(name);
  if (it == chunks_.end()) return false;
  // We pick the mixer channel ourselves so that its volume is set before the first sample plays.
  int free = -1;
  for (int m = 0; m < static_cast<int>(slots_.size()); ++m) {
    if (mix_->playing(m) == 0) {
      free = m;
      break;
    }
  }
  if (free < 0) return false;
  Slot& slot = slots_[static_cast<size_t>(free)];
  slot = Slot{0, volume, it->second.get()};
  applyVolume(free);
  if (mix_->playChannel(free, it->second.get(), std::max(1, loops) - 1) < 0) {
    slot = Slot{};
    return false;
  }
  slot.owner = owner;
  return true;
}

SdlMixerAudio::Deferred* SdlMixerAudio::deferredOf(int channel) {
  for (Deferred& d : deferred_)
    if (d.owner == channel) return &d;
  return nullptr;
}

void SdlMixerAudio::stop(int channel) {
  std::erase_if(deferred_, [channel](const Deferred& d) { return d.owner == channel; });
  const int m = mixerChannelOf(channel);
  if (m < 0) return;
  // The mixer channel stays busy for the fade; with its owner cleared no id refers to it.
  mix_->fadeOutChannel(m, kStopFadeMs);
  slots_[static_cast<size_t>(m)] = Slot{};
}

void SdlMixerAudio::setVolume(int channel, double volume) {
  if (Deferred* d = deferredOf(channel)) {
    d->volume = clampVolume(volume, d->volume);
    return;
  }
  const int m = mixerChannelOf(channel);
  if (m < 0) return;
  Slot& slot = slots_[static_cast<size_t>(m)];
  slot.volume = clampVolume(volume, slot.volume);
  applyVolume(m);
}

void SdlMixerAudio::stopAll() {
  deferred_.clear();
  if (!open_) return;
  mix_->fadeOutChannel(-1, kStopFadeMs);
  std::fill(slots_.begin(), slots_.end(), Slot{});
}

void SdlMixerAudio::setGlobalVolume(double volume) {
  globalVolume_ = clampVolume(volume, globalVolume_);
  for (int m = 0; m < static_cast<int>(slots_.size()); ++m) {
    if (slots_[static_cast<size_t>(m)].owner != 0) applyVolume(m);
  }
}

bool SdlMixerAudio::isPlaying(int channel) const {
  // A start waiting for its sound counts as playing: the game asked for it and it will begin.
  for (const Deferred& d : deferred_)
    if (d.owner == channel) return true;
  return mixerChannelOf(channel) >= 0;
}

int SdlMixerAudio::mixerChannelOf(int channel) const {
  if (channel <= 0) return -1;
  for (int m = 0; m < static_cast<int>(slots_.size()); ++m) {
    // Only our own calls start sounds, so while the owner is unchanged a playing mixer channel
    // is still that start; once it ends, the next start on it changes the owner first.
    if (slots_[static_cast<size_t>(m)].owner == channel) return mix_->playing(m) != 0 ? m : -1;
  }
  return -1;
}

void SdlMixerAudio::applyVolume(int mixerChannel) const {
  const double v = slots_[static_cast<size_t>(mixerChannel)].volume * globalVolume_;
  mix_->volume(mixerChannel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

}  // namespace plum
