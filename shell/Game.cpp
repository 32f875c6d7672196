/*
 * Locates the content folder once, from the running binary's own path, and builds the privacy link
 * and the library's load paths on it. Sounds need no folder, as they are synthesised by name.
 */
#include "Game.h"

#include "content/sounds/Synth.h"
#include "platform/services/Services.h"

#include <system_error>

#ifndef PLUM_CONTENT_DIR
#error "PLUM_CONTENT_DIR must name the content folder"
#endif
#ifndef PLUM_INSTALLED_CONTENT
#error "PLUM_INSTALLED_CONTENT must name the installed content folder relative to the binary's"
#endif

namespace plum {

std::filesystem::path findContentDir(const std::filesystem::path& executable, const std::filesystem::path& installed,
                                     const std::filesystem::path& builtIn) {
  std::error_code ec;
  std::filesystem::path dir = (executable.parent_path() / installed).lexically_normal();
  // The error-code overload turns a failed check into false, so an unreadable folder falls back to
  // builtIn instead of throwing.
  if (!executable.empty() && std::filesystem::is_directory(dir / "library", ec)) return dir;
  return builtIn;
}

std::filesystem::path contentDir() {
  // Worked out on the first call and kept, so later calls return the same folder.
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    // This link exists on Linux; where reading it fails, the empty path makes findContentDir
    // choose the built-in folder.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return findContentDir(ec ? std::filesystem::path() : self, PLUM_INSTALLED_CONTENT, PLUM_CONTENT_DIR);
  }();
  return dir;
}

std::string privacyPageLink() { return fileLink((contentDir() / "privacy.html").string()); }

LoadReport loadContent(Library& library) {
  return loadLibrary(library, contentDir() / "library", contentDir() / "art");
}

void loadSounds(AudioOut& audio) {
  // The names live as long as the program, so the makers may outlive this call.
  for (auto name : soundNames()) audio.loadMade(name, [name] { return synthesizeSound(name); });
}

}  // namespace plum
