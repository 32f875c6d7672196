// The page's sound maker, run on a worker of the page: the game's synthesised sounds made off the
// page's own thread, so that no frame waits for them (the music alone takes longer than a frame).
// platform/web/page/sounds-worker.js loads it and sends each sound's samples back.

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "content/sounds/Synth.h"

// Makes the sound `name`: its samples (malloc'd; the caller frees them), with its rate, channels
// and sample count written to info[0..2]; null for a name without a playable sound.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* plum_sound_make(const char* name, int* info) {
  const plum::Pcm pcm = plum::synthesizeSound(name);
  if (!plum::playable(pcm)) return nullptr;
  auto* out = static_cast<int16_t*>(std::malloc(pcm.samples.size() * sizeof(int16_t)));
  if (!out) return nullptr;
  std::memcpy(out, pcm.samples.data(), pcm.samples.size() * sizeof(int16_t));
  info[0] = pcm.sampleRate;
  info[1] = pcm.channels;
  info[2] = int(pcm.samples.size());
  return out;
}

int main() { return 0; }
