#pragma once
// The desktop's answers to the game's device services.

#include "platform/services/Services.h"

namespace plum {

/// Opens market, http and https links with the desktop's handler (SDL_OpenURL, never a shell).
class DesktopLinks final : public LinkOpener {
 public:
  void open(const std::string& url, const std::string& target) override;
};

/// Ends the window's loop: the game stops its sound and closes the window on the way out.
class DesktopExit final : public AppExit {
 public:
  void exit() override;
};

}  // namespace plum
