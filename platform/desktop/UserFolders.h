#pragma once
// The user's own folders on the desktop, read from the environment as the desktop's conventions
// place them. None is created here.

#include <filesystem>

namespace plum {

/// The home folder ($HOME); empty when HOME is unset or empty.
std::filesystem::path homeDir();

/// The game's own data folder: $XDG_DATA_HOME/plum-twist, else ~/.local/share/plum-twist (an
/// XDG_DATA_HOME that is not an absolute path is ignored, as the convention says); empty when
/// neither is known. It may not exist yet.
std::filesystem::path dataDir();

}  // namespace plum
