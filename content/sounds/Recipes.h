#pragma once
// The recipes behind synthesizeSound, one function a sound. Each returns 44100 Hz stereo.

#include "platform/audio/AudioOut.h"

namespace plum::synth {

Pcm music();         // "bg": the looping tune
Pcm rollOverPop();   // "btn"
Pcm buttonClick();   // "btns"
Pcm fanfare();       // "finish"
Pcm sprayWhoosh();   // "spray"
Pcm towelRub();      // "towel"
Pcm showerSplash();  // "shower"
Pcm dryerHum();      // "dryer": loops

// The client's answers (Answers.cpp), at `pitch` times the first client's voice.
inline constexpr double kLowVoice = 0.84;   // "-low": the second client's voice
inline constexpr double kHighVoice = 1.14;  // "-high": the third client's voice
Pcm giggle(double pitch = 1);    // "giggle", "giggle-low", "giggle-high"
Pcm gasp(double pitch = 1);      // "gasp" ...
Pcm splutter(double pitch = 1);  // "splutter" ...
Pcm happyHum(double pitch = 1);  // "mm" ...
Pcm sparkle();       // "sparkle"
Pcm dye1();          // "dye1" .. "dye6": each colour's own drop
Pcm dye2();
Pcm dye3();
Pcm dye4();
Pcm dye5();
Pcm dye6();

}  // namespace plum::synth
