#pragma once
// The desktop's save dialog for the finished picture.
//
// Each offer runs its own native save-file dialog (zenity's file chooser) as a child process,
// started without a shell and watched from the game's frames, so the game never waits on it.
// The chosen file is written whole: into a temporary file beside it, then renamed over it, so a
// failed write never leaves a broken picture, and a file written over keeps its permission bits.
// A cancelled dialog changes nothing. Where no dialog can be shown at all, the dialog fails in any
// other way than the player's cancel, or the chosen place cannot be written, the picture goes into the user's pictures folder under a
// name that never replaces an earlier picture. Nothing is reported to the player either way; the
// dialog's own error output stays off the terminal unless it failed. Closing the game closes its
// open dialogs within a second.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/Services.h"

namespace plum {

class DesktopSaver final : public PictureSaver {
 public:
  /// `dialogProgram` is looked up on PATH; `fallbackDir` empty means the user's pictures folder.
  explicit DesktopSaver(std::string dialogProgram = "zenity", std::filesystem::path fallbackDir = {});
  ~DesktopSaver() override;

  void offer(std::vector<uint8_t> bytes, int width, int height, const std::string& name, Kept kept = {}) override;
  /// Looks at the open dialogs once; call it every frame.
  void poll();
  /// Dialogs still open.
  size_t pending() const { return dialogs_.size(); }

 private:
  struct Dialog {
    pid_t pid = -1;
    int out = -1;  // the dialog's standard output, non-blocking
    int err = -1;  // its error output, non-blocking
    std::string answer;
    std::string errors;  // the last of its error output
    std::vector<uint8_t> bytes;
    std::string name;
    Kept kept;
  };
  bool startDialog(Dialog& d);
  void saveToFallback(const Dialog& d);
  static void readOutput(Dialog& d);
  static void reportFailure(const Dialog& d, int status);

  std::string program_;
  std::filesystem::path fallbackDir_;
  std::vector<Dialog> dialogs_;
};

/// The user's pictures folder: XDG_PICTURES_DIR from user-dirs.dirs, ~/Pictures, or home.
std::filesystem::path picturesDir();

/// Writes `bytes` to `path` through a temporary file beside it and a rename; false (and no file
/// left behind) on any failure.
bool writeFileWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

/// Writes `bytes` into `dir` as `name`, or "stem 2.ext", "stem 3.ext"… when that name is taken;
/// never replaces a file. Returns the path written, or empty on failure.
std::filesystem::path writeNewFile(const std::filesystem::path& dir, const std::string& name,
                                   const std::vector<uint8_t>& bytes);

}  // namespace plum
