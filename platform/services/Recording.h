#pragma once
// Recording stand-ins for the device services, used headless: they remember what the game
// asked for and do nothing else.

#include <cstdint>
#include <string>
#include <vector>

#include "Services.h"

namespace plum {

class RecordingLinks final : public LinkOpener {
 public:
  void open(const std::string& url, const std::string& target) override {
    if (isOpenableLink(url)) opened.push_back(url);
  }
  std::vector<std::string> opened;
};

class RecordingSaver final : public PictureSaver {
 public:
  struct Offer {
    std::vector<uint8_t> bytes;
    int width = 0;
    int height = 0;
    std::string name;
  };
  /// The recorded dialog answers at once: kept, or cancelled while `cancelling`.
  void offer(std::vector<uint8_t> bytes, int width, int height, const std::string& name, Kept kept = {}) override {
    offers.push_back({std::move(bytes), width, height, name});
    dropOlderBytes();
    if (!cancelling && kept) kept();
  }
  /// From now on only the latest `n` offers keep their bytes; earlier ones keep their size and
  /// name. A long run that saves often then holds a few pictures, not every one it saved.
  void keepBytesOfLatest(size_t n) {
    keep_ = n;
    dropOlderBytes();
  }
  std::vector<Offer> offers;
  bool cancelling = false;

 private:
  void dropOlderBytes() {
    for (size_t i = offers.size() > keep_ ? offers.size() - keep_ : 0; i-- > 0 && !offers[i].bytes.empty();)
      std::vector<uint8_t>().swap(offers[i].bytes);
  }
  size_t keep_ = SIZE_MAX;
};

class RecordingExit final : public AppExit {
 public:
  void exit() override { exited = true; }
  bool exited = false;
};

/// The painter where nothing is drawn (the tests, and the scenario runner on a build without
/// pixels): the background alone, at the asked size, and one line for every text (as the desktop
/// counts the one text the game measures, the exit question).
class BlankPainter final : public ClipPainter {
 public:
  Bitmap paint(const Clip&, int width, int height, uint32_t background) override {
    return Bitmap(width, height, background);
  }
  int textLines(const std::string&, const TextStyle&) override { return 1; }
};

}  // namespace plum
