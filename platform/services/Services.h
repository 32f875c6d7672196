#pragma once
// What the game asks of the device besides the display and sound: opening links outside the
// game, offering a saved picture to the player, and leaving the app. The window build binds
// them to the desktop; headless runs record them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/Clip.h"

namespace plum {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  /// Opens `url` outside the game; `target` is the browsing target ("_blank").
  virtual void open(const std::string& url, const std::string& target) = 0;
};

class PictureSaver {
 public:
  /// Told once a save was not cancelled, on the game's thread: between frames when the dialog
  /// closes, or within offer() where there is no dialog to wait for.
  using Kept = std::function<void()>;
  virtual ~PictureSaver() = default;
  /// Offers an encoded picture to the player under a proposed file name. Never blocks a frame;
  /// a cancelled or failed save changes nothing and is not reported. `kept` (may be empty) runs
  /// once unless the player cancels: a save the platform could not complete runs it too, since
  /// the player chose to keep the picture.
  virtual void offer(std::vector<uint8_t> bytes, int width, int height, const std::string& name, Kept kept = {}) = 0;
};

class AppExit {
 public:
  virtual ~AppExit() = default;
  /// Ends the application cleanly at the end of the current frame.
  virtual void exit() = 0;
};

class ClipPainter {
 public:
  virtual ~ClipPainter() = default;
  /// A width x height picture of `clip` in its own coordinates (its own position and scale, and
  /// every ancestor's, not applied: its origin at the picture's top left, one unit per pixel),
  /// over `background` (premultiplied ARGB, 0xFFFFFFFF for opaque white).
  virtual Bitmap paint(const Clip& clip, int width, int height, uint32_t background) = 0;
  /// Makes ready ahead, out of sight and a slice at a time, what a paint of `clip` at width x
  /// height will need, so that the paint (of the clip as it is by then, whatever changed) only
  /// composes. A later call replaces the earlier one. A painter with nothing worth making ahead
  /// (one that draws nothing) keeps this default, which does nothing.
  virtual void prepareLater(const Clip& clip, int width, int height) {}
  /// paint(), once every drawing the picture shows can be drawn, handed to `done`. A painter
  /// whose drawings are always at hand (this default) calls `done` at once; one that fetches
  /// them (the page) calls it between later frames, with the clip as it stands then, and not at
  /// all if the clip is gone by then.
  virtual void paintWhole(const Clip& clip, int width, int height, uint32_t background,
                          std::function<void(Bitmap)> done) {
    done(paint(clip, width, height, background));
  }
  /// How many lines `text` takes when set in a field of `style` (its size and wrap width).
  virtual int textLines(const std::string& text, const TextStyle& style) = 0;
};

/// True for the only links the game ever opens: market, http and https, and the game's own
/// pages installed with it (a file: link to an .html file, with no query or fragment). A file:
/// link to anything else (a program, a desktop entry) is never handed to the desktop.
bool isOpenableLink(const std::string& url);

/// The store's page of the app `appId` ("com.example.game").
std::string storePageLink(const std::string& appId);
/// The store's search for every app of `publisher`.
std::string publisherSearchLink(const std::string& publisher);

/// The file: link of an absolute path: "file://" and the path, every byte outside the letters,
/// digits, "-._~" and "/" written as %XX.
std::string fileLink(const std::string& absolutePath);

}  // namespace plum
