#pragma once
// The eight recipes behind synthesizeSound, one function a sound. Each returns 44100 Hz stereo.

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

}  // namespace plum::synth
