#pragma once
// One run of the game: the content library, the stage and the game root, wired to a set of
// devices. The window and the scenario runner each build one.

#include <filesystem>
#include <memory>
#include <string>

#include "GameRoot.h"
#include "platform/core/LibraryLoader.h"

namespace plum {

/// Where the content lives: the source tree's content folder, baked in at build time.
std::filesystem::path contentDir();

/// Loads the symbol files and drawings; problems are in the report.
LoadReport loadContent(Library& library);

/// Loads the eight synthesised sounds into the player.
void loadSounds(AudioOut& audio);

struct Game {
  Game(Devices devices, Settings settings, uint32_t seed) : root(stage, library, devices, std::move(settings), seed) {}
  Library library;
  Stage stage;
  GameRoot root;
};

}  // namespace plum
