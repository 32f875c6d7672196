// The floor for the game's start-up: a program that links SDL alone, opens a window of the game's
// size, fills it white and sends it. The window benchmark times it with the same preloaded probe
// as the game binary (first_present_probe.c), exec to the first frame shown.
#include <SDL.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  // As the game opens its window: no compose table read for an input method, the window's own
  // pixels sent without a renderer.
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, 0);
  if (!window) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return 1;
  SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 255, 255, 255));
  SDL_Rect all = {0, 0, surface->w, surface->h};
  // The probe ends the process here; without it, the window is shown until closed.
  SDL_UpdateWindowSurfaceRects(window, &all, 1);
  for (SDL_Event e;;)
    if (SDL_WaitEvent(&e) && e.type == SDL_QUIT) break;
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
