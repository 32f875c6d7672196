#include "SoundBoard.h"

namespace plum {

bool SoundBoard::soundOn() const {
  Clip* t = toggle_();
  return t && t->currentFrame() == 1;
}

void SoundBoard::effect(std::string_view name) {
  if (!soundOn()) return;
  // A new effect only replaces the handle; the previous one plays on to its end.
  effectChannel = audio_.play(name, 1);
}

void SoundBoard::dryersound() {
  if (soundOn()) dryerChannel = audio_.play("dryer", kDryerLoops);
}

void SoundBoard::startMusic() {
  bgChannel = audio_.play("bg", kMusicLoops);
  volumeAdjust = kMusicVolume;
  audio_.setVolume(bgChannel, volumeAdjust);
}

void SoundBoard::setUp() {
  bgChannel = 0;
  volumeAdjust = kMusicVolume;
  if (soundOn()) startMusic();
  effectChannel = 0;
  dryerChannel = 0;
  if (Clip* t = toggle_()) t->buttonMode = true;
}

void SoundBoard::music(const PointerEvent& event) {
  if (event.targetName() != kToggleButton) return;
  Clip* t = toggle_();
  if (!t) return;
  if (t->currentFrame() == 1) {
    // Only the music stops: effects already playing play on.
    audio_.stop(bgChannel);
    t->showFrame(2);
  } else if (t->currentFrame() == 2) {
    t->showFrame(1);
    startMusic();
  }
}

void SoundBoard::handleDeactivate() {
  wasAppMinimized = true;
  audio_.setGlobalVolume(0);
}

void SoundBoard::handleActivate() {
  wasAppMinimized = false;
  audio_.setGlobalVolume(1);
}

}  // namespace plum
