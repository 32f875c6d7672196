#pragma once
// The music, the effect sounds and the sound toggle `snd_mc`. The toggle's frame 1 means sound
// on, 2 sound off; while it shows 2 no effect starts. Background mutes everything.

#include <functional>
#include <string_view>

#include "FieldValue.h"
#include "platform/audio/AudioOut.h"
#include "platform/core/Clip.h"
#include "platform/core/Events.h"

namespace plum {

class SoundBoard {
 public:
  static constexpr double kMusicVolume = 0.5;
  static constexpr int kMusicLoops = 1000;
  static constexpr int kDryerLoops = 10;
  /// The part of the sound toggle that the player presses.
  static constexpr std::string_view kToggleButton = "snd1_mc";

  /// `toggle` finds the sound toggle clip (null while it does not exist).
  SoundBoard(AudioOut& audio, std::function<Clip*()> toggle) : audio_(audio), toggle_(std::move(toggle)) {}

  // The effect functions: each starts its sound once at full volume, only with the sound on.
  void rollsound() { effect("btn"); }      // the roll-over sound
  void rollsound1() { effect("btns"); }    // the click sound
  void finishsound() { effect("finish"); }
  void spraysound() { effect("spray"); }
  void towelsound() { effect("towel"); }
  void showersound() { effect("shower"); }
  /// The client's answers and the dyes ("giggle", "dye3", ...): like the effects above.
  void answersound(std::string_view name) { effect(name); }
  /// Starts the dryer's hum, 10 times in a row, on the dryer channel (sound on only).
  void dryersound();
  /// Stops whatever plays on the dryer channel.
  void stopDryer() { audio_.stop(dryerChannel); }

  /// The start-up's stop of every sound that is playing.
  void stopEverything() { audio_.stopAll(); }
  /// The start-up's sound set-up: fresh channels, the music if the toggle is on, and the toggle's
  /// button mode. (Listening for presses on the toggle is wired by the caller on the root clip.)
  void setUp();
  /// The toggle's press handler (`music`): acts on presses whose target is "snd1_mc".
  void music(const PointerEvent& event);
  void handleDeactivate();
  void handleActivate();

  bool soundOn() const;

  // Channels and the flag that the between-screens gate reads.
  int bgChannel = 0;
  double volumeAdjust = kMusicVolume;
  int effectChannel = 0;
  int dryerChannel = 0;
  bool wasAppMinimized = false;

 private:
  void effect(std::string_view name);
  void startMusic();

  AudioOut& audio_;
  std::function<Clip*()> toggle_;
};

inline constexpr Field<SoundBoard> kSoundFields[] = {
    {"wasAppMinimized", [](const SoundBoard& s) { return FieldValue(s.wasAppMinimized); }},
    {"volumeAdjust", [](const SoundBoard& s) { return FieldValue(s.volumeAdjust); }},
};

}  // namespace plum
