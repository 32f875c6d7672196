/*
 * Simulates playback by arithmetic: a start stores the clock time at which its last loop ends, and
 * whether a channel plays is worked out from that time on request. Nothing has to run when a sound
 * ends, so advanceTo only moves the clock. Ended channels stay in the map, so volume and soundOf
 * still answer for old ids, while live() keeps stop and setVolume off them.
 */
#include "platform/audio/RecordingAudio.h"

#include <algorithm>
#include <cmath>

namespace plum {

RecordingAudio::RecordingAudio(int mixerChannels) : mixerChannels_(std::max(1, mixerChannels)) {}

void RecordingAudio::load(std::string_view name, Pcm pcm) {
  // An unplayable Pcm becomes length 0, which declare treats as taking the name away.
  declare(name, playable(pcm) ? pcm.seconds() : 0.0);
}

void RecordingAudio::declare(std::string_view name, double seconds) {
  // A replaced sound takes its channels with it, as the mixer does when it frees a chunk.
  for (auto& [id, c] : channels_) {
    if (c.name == name && playing(c)) c.stopped = true;
  }
  if (std::isfinite(seconds) && seconds > 0.0) {
    lengths_.insert_or_assign(std::string(name), seconds);
  } else if (auto it = lengths_.find(name); it != lengths_.end()) {
    lengths_.erase(it);
  }
}

int RecordingAudio::play(std::string_view name, int loops) {
  loops = std::max(1, loops);
  Start start{std::string(name), loops, 0, nowMs_};
  const auto length = lengths_.find(name);
  if (length != lengths_.end() && playingCount() < mixerChannels_) {
    // Incrementing first makes 1 the lowest id, so 0 stays free to mean refused; a refused start
    // uses up no id.
    start.channel = ++lastChannel_;
    // Two loops of 1.5 s started at 500 ms end at 500 + 2 * 1.5 * 1000 = 3500 ms, and at exactly
    // 3500 the channel no longer plays.
    channels_[start.channel] = Channel{start.name, nowMs_ + loops * length->second * 1000.0};
    ++counts_[start.name];
  }
  starts_.push_back(start);
  return start.channel;
}

void RecordingAudio::stop(int channel) {
  if (Channel* c = live(channel)) c->stopped = true;
}

void RecordingAudio::setVolume(int channel, double volume) {
  if (Channel* c = live(channel)) c->volume = clampVolume(volume, c->volume);
}

void RecordingAudio::stopAll() {
  for (auto& [id, c] : channels_) c.stopped = true;
}

void RecordingAudio::setGlobalVolume(double volume) {
  globalVolume_ = clampVolume(volume, globalVolume_);
}

bool RecordingAudio::isPlaying(int channel) const {
  const Channel* c = find(channel);
  return c != nullptr && playing(*c);
}

void RecordingAudio::advanceTo(double ms) {
  if (ms > nowMs_) nowMs_ = ms;  // false for NaN too
}

int RecordingAudio::started(std::string_view name) const {
  const auto it = counts_.find(name);
  return it == counts_.end() ? 0 : it->second;
}

// lastChannel_ is left alone, so ids stay unique across a clear().
void RecordingAudio::clear() {
  counts_.clear();
  starts_.clear();
}

double RecordingAudio::volume(int channel) const {
  const Channel* c = find(channel);
  return c == nullptr ? 0.0 : c->volume;
}

double RecordingAudio::audibleVolume(int channel) const {
  const Channel* c = find(channel);
  return c != nullptr && playing(*c) ? c->volume * globalVolume_ : 0.0;
}

std::string_view RecordingAudio::soundOf(int channel) const {
  const Channel* c = find(channel);
  // The view points into the channel's map entry, which is never erased.
  return c == nullptr ? std::string_view() : std::string_view(c->name);
}

int RecordingAudio::playingCount() const {
  return static_cast<int>(
      std::count_if(channels_.begin(), channels_.end(),
                    [this](const auto& entry) { return playing(entry.second); }));
}

RecordingAudio::Channel* RecordingAudio::live(int channel) {
  const auto it = channels_.find(channel);
  return it != channels_.end() && playing(it->second) ? &it->second : nullptr;
}

const RecordingAudio::Channel* RecordingAudio::find(int channel) const {
  const auto it = channels_.find(channel);
  return it == channels_.end() ? nullptr : &it->second;
}

}  // namespace plum
