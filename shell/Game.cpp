#include "Game.h"

#include "content/sounds/Synth.h"

#ifndef PLUM_CONTENT_DIR
#error "PLUM_CONTENT_DIR must name the content folder"
#endif

namespace plum {

std::filesystem::path contentDir() { return PLUM_CONTENT_DIR; }

LoadReport loadContent(Library& library) {
  return loadLibrary(library, contentDir() / "library", contentDir() / "art");
}

void loadSounds(AudioOut& audio) {
  for (auto name : soundNames()) audio.load(name, synthesizeSound(name));
}

}  // namespace plum
