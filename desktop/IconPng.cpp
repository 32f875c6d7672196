// Build-time helper: draws the menu icon's SVG as a square PNG of the given size, for the icon
// theme's fixed-size folders. Usage: plum-icon-png ICON.svg SIZE OUT.png
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: plum-icon-png ICON.svg SIZE OUT.png\n");
    return 2;
  }
  int size = std::atoi(argv[2]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "plum-icon-png: size %s is not between 16 and 1024\n", argv[2]);
    return 2;
  }
  GError* error = nullptr;
  RsvgHandle* svg = rsvg_handle_new_from_file(argv[1], &error);
  if (!svg) {
    std::fprintf(stderr, "plum-icon-png: %s: %s\n", argv[1], error ? error->message : "cannot be read");
    return 1;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, double(size), double(size)};
  bool drawn = rsvg_handle_render_document(svg, cr, &viewport, &error);
  cairo_destroy(cr);
  bool written = drawn && cairo_surface_write_to_png(surface, argv[3]) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  g_object_unref(svg);
  if (!written) std::fprintf(stderr, "plum-icon-png: %s could not be drawn or written\n", argv[3]);
  return written ? 0 : 1;
}
