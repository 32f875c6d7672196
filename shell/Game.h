#pragma once
// One run of the game: the content library, the stage and the game root, wired to a set of
// devices. The window and the scenario runner each build one.

#include <filesystem>
#include <memory>
#include <string>

#include "GameRoot.h"
#include "platform/core/LibraryLoader.h"

namespace plum {

/// Where the content lives: the folder installed with the game (found from where the running
/// binary is), else the source tree's content folder, baked in at build time.
std::filesystem::path contentDir();

/// The content folder for a game binary at `executable`: `installed` (relative to the binary's
/// folder) when it holds the symbol files, else `builtIn`.
std::filesystem::path findContentDir(const std::filesystem::path& executable, const std::filesystem::path& installed,
                                     const std::filesystem::path& builtIn);

/// The privacy notice shipped with the game, as a file: link.
std::string privacyPageLink();

/// Loads the symbol files and drawings; problems are in the report.
LoadReport loadContent(Library& library);

/// Loads the synthesised sounds into the player.
void loadSounds(AudioOut& audio);

/// The game made of `stations` (the program's list, or a test's), which must outlive it.
struct Game {
  Game(const StationList& stations, Devices devices, Settings settings, uint32_t seed)
      : root(stage, library, stations, devices, std::move(settings), seed) {}
  Library library;
  Stage stage;
  GameRoot root;
};

}  // namespace plum
