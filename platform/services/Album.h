#pragma once
// The game's own album: the looks the player saved, kept between runs (the one thing that is).
//
// A store keeps at most kMaxLooks looks, each the JPEG bytes of one saved picture, and names them
// by ids it gives itself, which grow with every look it keeps: the newest has the largest id.
// Keeping one more than kMaxLooks lets the oldest go. Whatever the store finds in its place that
// it did not write, or that is broken, is passed over: never listed, never read.
//
// Everything runs on the game's thread and answers at once; a store whose medium is slow (the
// page's database) answers from what it has already read and writes behind.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/StageSize.h"

namespace plum {

using LookId = uint64_t;

class AlbumStore {
 public:
  static constexpr size_t kMaxLooks = 60;
  /// The size of every look: the saved picture's.
  static constexpr int kLookWidth = kStageWidth;
  static constexpr int kLookHeight = kStageHeight;
  /// The largest look read; a saved picture is far smaller.
  static constexpr size_t kMaxLookBytes = 4u << 20;

  virtual ~AlbumStore() = default;
  /// The looks kept, newest first.
  virtual std::vector<LookId> looks() = 0;
  /// The JPEG bytes of a look; empty when there is no such look or it cannot be read.
  virtual std::vector<uint8_t> read(LookId id) = 0;
  /// Keeps `jpeg` as the newest look; past kMaxLooks the oldest goes. False when it could not be
  /// kept (the album then is as it was).
  virtual bool add(const std::vector<uint8_t>& jpeg) = 0;
  /// Takes a look out; an unknown id does nothing.
  virtual void remove(LookId id) = 0;
  /// Does one slice of the work a first listing would do (a store that checks what it finds
  /// checks one look), out of sight while the game idles; false when nothing is left to do. A
  /// store with nothing worth doing ahead keeps this default.
  virtual bool checkAhead() { return false; }
};

/// Whether `jpeg` can be a look: no larger than kMaxLookBytes, and a whole JPEG (its every byte
/// decodes) of kLookWidth x kLookHeight. Read with the bounded picture decoder.
bool isLookPicture(const std::vector<uint8_t>& jpeg);

/// An album held in memory for as long as the store lives: the scenario runner's, and the
/// desktop's when there is no folder to keep one in.
class MemoryAlbum final : public AlbumStore {
 public:
  std::vector<LookId> looks() override;
  std::vector<uint8_t> read(LookId id) override;
  bool add(const std::vector<uint8_t>& jpeg) override;
  void remove(LookId id) override;

 private:
  struct Look {
    LookId id;
    std::vector<uint8_t> jpeg;
  };
  std::vector<Look> looks_;  // oldest first
  LookId next_ = 1;
};

}  // namespace plum
