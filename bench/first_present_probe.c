// Loaded with LD_PRELOAD by the window benchmark, never linked into the game: the first time the
// game shows a frame, the moment (CLOCK_MONOTONIC, in nanoseconds) is written to the file that
// PLUM_FIRST_FRAME_FILE names and the process ends at once, so the benchmark can time exec to the
// first frame shown without the game knowing it is measured.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

static void noteAndEnd(void) {
  const char* file = getenv("PLUM_FIRST_FRAME_FILE");
  if (!file) return;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  FILE* out = fopen(file, "w");
  if (out) {
    fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fclose(out);
  }
  _exit(0);
}

// A frame is shown through a renderer's present or by sending the window surface's pixels.
void SDL_RenderPresent(SDL_Renderer* renderer) {
  void (*real)(SDL_Renderer*) = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  if (real) real(renderer);
  noteAndEnd();
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  int (*real)(SDL_Window*, const SDL_Rect*, int) =
      (int (*)(SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  int result = real ? real(window, rects, count) : -1;
  noteAndEnd();
  return result;
}
