/*
 * Reads the environment afresh on each call and reports an unknown folder as an empty path, never
 * an error.
 */
#include "UserFolders.h"

#include <cstdlib>

namespace plum {

namespace fs = std::filesystem;

namespace {
constexpr const char* kGameFolder = "plum-twist";
}

fs::path homeDir() {
  const char* home = std::getenv("HOME");
  return home && *home ? fs::path(home) : fs::path();
}

fs::path dataDir() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // "/data" gives "/data/plum-twist"; "data" or "" falls through to home.
  if (data && data[0] == '/') return fs::path(data) / kGameFolder;
  fs::path home = homeDir();
  // Appending to an empty home would give a path relative to the working directory.
  return home.empty() ? home : home / ".local" / "share" / kGameFolder;
}

}  // namespace plum
