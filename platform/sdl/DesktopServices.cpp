#include "DesktopServices.h"

#include <SDL.h>

namespace plum {

void DesktopLinks::open(const std::string& url, const std::string&) {
  // Links come from the game and, later, from remote feeds: only the three schemes are opened.
  if (!isOpenableLink(url)) return;
  SDL_OpenURL(url.c_str());  // a failure (no handler for market: links on a desktop) is absorbed
}

void DesktopExit::exit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

}  // namespace plum
