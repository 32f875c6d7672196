#include "WebAudio.h"

#include <algorithm>

#include "Browser.h"

namespace plum::web {

void WebAudio::load(std::string_view name, Pcm pcm) {
  std::string n(name);
  std::erase_if(makers_, [&](const Maker& m) { return m.name == n; });
  if (!playable(pcm)) {
    // The name is left without a sound, so nothing plays it any more (the page's unload keeps
    // its voices; a good sound loaded over them stops them itself).
    std::erase_if(playing_, [&](const auto& p) {
      if (p.second.name != n) return false;
      pw_audio_stop(p.first);
      return true;
    });
    pw_audio_unload(n.c_str());
    loaded_.erase(n);
    return;
  }
  pw_audio_load(n.c_str(), pcm.sampleRate, pcm.channels, pcm.samples.data(), int(pcm.samples.size()));
  loaded_.insert(n);
}

void WebAudio::loadMade(std::string_view name, std::function<Pcm()> make) {
  std::string n(name);
  std::erase_if(makers_, [&](const Maker& m) { return m.name == n; });
  // Until it is made, a start of the name finds it known (the music may wait for it unmade).
  loaded_.insert(n);
  makers_.push_back(Maker{std::move(n), std::move(make)});
}

void WebAudio::make(std::string_view name) {
  auto it = std::find_if(makers_.begin(), makers_.end(), [&](const Maker& m) { return m.name == name; });
  if (it == makers_.end()) return;
  Maker m = std::move(*it);
  makers_.erase(it);
  load(m.name, m.make());
}

bool WebAudio::makeNext() {
  // What the worker has sent is loaded already.
  std::erase_if(makers_, [](const Maker& m) { return m.asked && pw_audio_made(m.name.c_str()); });
  if (makers_.empty()) return false;
  if (pw_audio_worker()) {
    for (Maker& m : makers_)
      if (!m.asked) {
        pw_audio_make_later(m.name.c_str());
        m.asked = true;
      }
    return true;
  }
  make(std::string(makers_.front().name));
  return true;
}

void WebAudio::forgetEnded() {
  std::erase_if(playing_, [](const auto& p) { return pw_audio_playing(p.first) == 0; });
}

int WebAudio::play(std::string_view name, int loops) {
  if (!loaded_.contains(name)) return 0;
  forgetEnded();
  if (int(playing_.size()) >= kChannels) return 0;
  // Once sound can start, a sound not made yet is made now; before, the music waits unmade.
  if (pw_audio_ready()) make(name);
  if (!loaded_.contains(name)) return 0;
  std::string n(name);
  int id = last_ + 1;
  if (!pw_audio_play(id, n.c_str(), std::max(1, loops), 1.0)) return 0;
  last_ = id;
  playing_[id] = Voice{1.0, std::move(n)};
  return id;
}

void WebAudio::stop(int channel) {
  if (playing_.erase(channel)) pw_audio_stop(channel);
}

void WebAudio::setVolume(int channel, double volume) {
  auto it = playing_.find(channel);
  if (it == playing_.end() || !pw_audio_playing(channel)) return;
  it->second.volume = clampVolume(volume, it->second.volume);
  pw_audio_volume(channel, it->second.volume);
}

void WebAudio::stopAll() {
  for (auto& [id, voice] : playing_) pw_audio_stop(id);
  playing_.clear();
}

void WebAudio::setGlobalVolume(double volume) {
  global_ = clampVolume(volume, global_);
  pw_audio_master(global_);
}

bool WebAudio::isPlaying(int channel) const { return channel > 0 && playing_.contains(channel) && pw_audio_playing(channel); }

}  // namespace plum::web
