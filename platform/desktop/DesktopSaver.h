#pragma once
// The desktop's save dialog for the finished picture.
//
// Each offer runs its own native save-file dialog (zenity's file chooser) as a child process,
// started without a shell and watched from the game's frames, so the game never waits on it.
// The chosen file is written whole: into a hidden temporary file beside it (".NAME.XXXXXX"), then
// renamed over it, so a failed write never leaves a broken picture, and a file written over keeps
// its permission bits. The next save of that name in that folder removes the temporary files that
// a game killed while saving left there. A cancelled dialog changes nothing.
//
// Where no dialog can be shown at all, the dialog fails in any other way than the player's cancel,
// or the chosen place cannot be written, the picture goes, in turn, into the user's pictures
// folder, the home folder or the game's own data folder (made when missing), under a name that
// never replaces an earlier picture. The player is not told either way; the terminal gets one
// line that says why and where the picture went, or that no folder could take it. The dialog's
// own error output stays off the terminal unless it failed. Closing the game closes its open
// dialogs within a second.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/Services.h"

namespace plum {

class DesktopSaver final : public PictureSaver {
 public:
  /// `dialogProgram` is looked up on PATH; `fallbackDir` is the first folder a picture the dialog
  /// cannot take goes to, empty for the user's pictures folder (the home folder and the game's data
  /// folder follow either way).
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
  /// Starts the dialog; false with `why` set when none can be shown.
  bool startDialog(Dialog& d, std::string& why);
  /// Saves into the first folder of the fallback's that takes the picture, and tells `why` and
  /// where it went (or that it went nowhere) on the terminal.
  void saveToFallback(const Dialog& d, const std::string& why);
  static void readOutput(Dialog& d);
  /// Why a dialog that ended with `status` (-1: lost) failed, with its last line of error output.
  static std::string failure(const Dialog& d, int status);
  static void tell(const std::string& line);

  std::string program_;
  std::filesystem::path fallbackDir_;
  std::vector<Dialog> dialogs_;
};

/// The user's pictures folder: XDG_PICTURES_DIR from user-dirs.dirs, ~/Pictures, or home; empty
/// when HOME is not set.
std::filesystem::path picturesDir();

/// Writes `bytes` to `path` through a temporary file beside it and a rename; false (and no file
/// left behind) on any failure, with its errno in `error` when given.
bool writeFileWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, int* error = nullptr);

/// Writes `bytes` into `dir` as `name`, or "stem 2.ext", "stem 3.ext"… when that name is taken;
/// never replaces a file. Returns the path written, or empty on failure (its errno in `error`
/// when given).
std::filesystem::path writeNewFile(const std::filesystem::path& dir, const std::string& name,
                                   const std::vector<uint8_t>& bytes, int* error = nullptr);

}  // namespace plum
