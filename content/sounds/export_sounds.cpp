// Writes every game sound as a WAV file, to listen to them or look at them:
//   plum_export_sounds <folder>   ->   <folder>/bg.wav, <folder>/btn.wav, ...

#include <cstdio>
#include <string>

#include "content/sounds/Synth.h"
#include "platform/audio/Wav.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  int failures = 0;
  for (std::string_view name : plum::soundNames()) {
    const std::string path = std::string(argv[1]) + "/" + std::string(name) + ".wav";
    const plum::Pcm pcm = plum::synthesizeSound(name);
    if (plum::writeWavFile(pcm, path)) {
      std::printf("%s  %.3f s\n", path.c_str(), pcm.seconds());
    } else {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
