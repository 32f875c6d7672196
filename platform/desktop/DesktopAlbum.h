#pragma once
// The album on the desktop: one file a look in the game's data folder
// ($XDG_DATA_HOME/plum-twist/album, else ~/.local/share/plum-twist/album).
//
// The store names its files itself, "look-" and a sequence number of six or more digits and
// ".jpg", so the newest has the largest number. Each is written whole, into a temporary file
// beside it and then renamed. The folder is never trusted: only regular files with the store's
// own names are looked at (never a link, never anything larger than kMaxLookBytes), and only
// those that are whole JPEGs of the saved picture's size are listed; anything else there is
// passed over and left alone. A file is checked once for each size and time it has.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>

#include "platform/services/Album.h"

namespace plum {

class DesktopAlbum final : public AlbumStore {
 public:
  /// An album in `folder`, made (private to the user) with its first look.
  explicit DesktopAlbum(std::filesystem::path folder);

  std::vector<LookId> looks() override;
  std::vector<uint8_t> read(LookId id) override;
  bool add(const std::vector<uint8_t>& jpeg) override;
  void remove(LookId id) override;
  /// Checks one file with the store's own name that no listing has checked yet.
  bool checkAhead() override;

  /// The file a look is kept in.
  std::filesystem::path fileOf(LookId id) const;

 private:
  struct Seen {
    off_t size = 0;
    long long modified = 0;  // nanoseconds
    ino_t inode = 0;
    bool good = false;
  };
  // The ids of the files with the store's own names, largest first, and whether each is a look.
  std::vector<std::pair<LookId, bool>> scan();
  // The ids of the files with the store's own names, as the folder lists them.
  std::vector<LookId> ownNames();
  // What the file of `id` is now; read and checked only when it changed since it was last seen.
  Seen examine(LookId id) const;
  // The bytes of a file with the store's own name: a regular file, not a link, within the size.
  std::optional<std::vector<uint8_t>> readOwnFile(LookId id) const;
  bool folderUsable(bool make);

  std::filesystem::path folder_;
  std::map<LookId, Seen> seen_;
  std::optional<std::vector<LookId>> ahead_;  // the files left to check ahead, once listed
};

/// Where the desktop keeps the album: $XDG_DATA_HOME/plum-twist/album when XDG_DATA_HOME is an
/// absolute path, else the home folder's .local/share/plum-twist/album (HOME, else the user's
/// entry in the password database); empty when there is no home to keep it in.
std::filesystem::path albumDir();

}  // namespace plum
