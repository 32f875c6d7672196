#pragma once
// The device services on a page: links open in a new tab, the saved picture is a download, and
// leaving the game (which a page cannot do) takes the player back to the title instead.

#include <utility>

#include "platform/services/Services.h"

namespace plum::web {

class WebLinks final : public LinkOpener {
 public:
  /// Opens http and https links in a new tab; the privacy notice installed with the game opens
  /// the page's own copy; anything else (market: links, other files) is ignored.
  void open(const std::string& url, const std::string& target) override;
  /// What open() hands the browser for `url`: "" for a link it ignores.
  static std::string pageLink(const std::string& url);
};

class WebSaver final : public PictureSaver {
 public:
  static constexpr const char* kDefaultName = "Plum Twist.jpg";
  /// Starts a download of the picture under `name` (kDefaultName when empty). A page is never
  /// told whether the player kept a download: every download counts as kept.
  void offer(std::vector<uint8_t> bytes, int width, int height, const std::string& name, Kept kept = {}) override;
};

class WebExit final : public AppExit {
 public:
  void exit() override { requested_ = true; }
  /// True once after exit() was asked for; the loop then returns to the title.
  bool take() { return std::exchange(requested_, false); }

 private:
  bool requested_ = false;
};

}  // namespace plum::web
