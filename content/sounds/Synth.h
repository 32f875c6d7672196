#pragma once
// The game's sounds, made by the game itself at start-up: one looping tune, seven effects, the
// client's five answers and a drop for each of the six dyes.
//
//   bg      the music, about 15 s, loops seamlessly (the game plays it 1000 times in a row)
//   btn     the roll-over pop, 0.1 s        btns    the button click, 0.08 s
//   finish  a little fanfare, 1.5 s         spray   a soft whoosh, 0.4 s
//   towel   three rubs, 0.5 s               shower  water hiss and droplets, 1.5 s
//   dryer   a motor hum with air, 1 s, loops seamlessly (played 10 times in a row)
//   giggle  four quick "hee"s, 0.55 s       gasp    a breath in and an "oh", 0.36 s
//   splutter water in her face, 0.46 s      mm      a happy "mm-hm", 0.52 s
//   sparkle a little bell run up, 0.75 s    dye1 .. dye6  a bloop and two chimes, 0.7 s each
//
// All are 44100 Hz stereo, identical on every run, peaking below full scale. The effects start
// and end in silence; the two loops instead join their own end to their start.

#include <string_view>
#include <vector>

#include "platform/audio/AudioOut.h"

namespace plum {

/// The names of the sounds, in the order of the table above.
std::vector<std::string_view> soundNames();

/// Makes the named sound; the same samples every time. An unknown name gives an empty Pcm,
/// which a player refuses to load, so starting it later returns 0.
Pcm synthesizeSound(std::string_view name);

/// True for the sounds made to loop (bg and dryer): they have no fades at their ends.
bool isLoopingSound(std::string_view name);

/// Makes every sound and loads it into `out` under its name.
void loadGameSounds(AudioOut& out);

}  // namespace plum
