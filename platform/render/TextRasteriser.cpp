#include "TextRasteriser.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ArtRasteriser.h"
#include "RasterMemory.h"

namespace plum::render {

namespace {

PangoAlignment alignmentOf(TextStyle::Align a) {
  switch (a) {
    case TextStyle::Align::Centre: return PANGO_ALIGN_CENTER;
    case TextStyle::Align::Right: return PANGO_ALIGN_RIGHT;
    case TextStyle::Align::Left: break;
  }
  return PANGO_ALIGN_LEFT;
}

// Sizes below this or above the next are taken as the nearest one, so that a bad style cannot
// ask pango for an invisible or a giant font.
constexpr double kMinSize = 1, kMaxSize = 1000;

}  // namespace

std::string resolvedTextFamily(bool bold) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* want = pango_font_description_new();
  pango_font_description_set_family(want, kTextFamily);
  pango_font_description_set_weight(want, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(want, 24 * PANGO_SCALE);
  std::string family;
  if (PangoFont* font = pango_font_map_load_font(map, context, want)) {
    PangoFontDescription* got = pango_font_describe(font);
    if (const char* f = pango_font_description_get_family(got)) family = f;
    pango_font_description_free(got);
    g_object_unref(font);
  }
  pango_font_description_free(want);
  g_object_unref(context);
  return family;
}

TextRasteriser::TextRasteriser() {
  context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
  // Metrics that do not snap to the pixel grid keep the line breaks the same at every scale, so a
  // field wraps alike in a small window and a large one.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
}

TextRasteriser::~TextRasteriser() {
  if (context_) g_object_unref(context_);
}

PangoLayout* TextRasteriser::makeLayout(const std::string& text, const TextStyle& style) const {
  gchar* valid = g_utf8_make_valid(text.c_str(), gssize(text.size()));
  PangoLayout* layout = pango_layout_new(context_);
  pango_layout_set_text(layout, valid, -1);
  g_free(valid);

  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, kTextFamily);
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  double size = std::isfinite(style.size) ? std::clamp(style.size, kMinSize, kMaxSize) : 24;
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  bool hasWidth = style.width > 0 && std::isfinite(style.width);
  if (hasWidth && style.shrink) {
    // Measured unwrapped; the line's ink and its advance both have to fit, since a bold last
    // glyph can reach past the advance. Sizes do not scale the ink exactly in proportion, so a
    // few smaller steps finish what the first estimate leaves over.
    double width = std::min(style.width, 1e6);
    for (int step = 0; step < 8; ++step) {
      PangoRectangle ink, logical;
      pango_layout_get_extents(layout, &ink, &logical);
      double right = std::max(ink.x + ink.width, logical.x + logical.width) / double(PANGO_SCALE);
      double left = std::min(ink.x, logical.x) / double(PANGO_SCALE);
      double need = right - std::min(left, 0.0);
      if (need <= width || size <= kMinSize) break;
      size = std::max(kMinSize, size * std::min(width / need, 0.98));
      pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
      pango_layout_set_font_description(layout, font);
    }
  }
  pango_font_description_free(font);
  if (hasWidth) {
    pango_layout_set_width(layout, int(std::min(style.width, 1e6) * PANGO_SCALE));
    // A shrunk line fits its width already; should rounding leave it a hair too wide, it is
    // cut rather than broken onto a second line.
    if (style.shrink) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    else pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  if (style.shrink) pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_alignment(layout, alignmentOf(style.align));
  return layout;
}

int TextRasteriser::lineCount(const std::string& text, const TextStyle& style) const {
  PangoLayout* layout = makeLayout(text, style);
  int lines = pango_layout_get_line_count(layout);
  g_object_unref(layout);
  return lines;
}

Raster TextRasteriser::rasterise(const std::string& text, const TextStyle& style, double scaleX,
                                 double scaleY) {
  Raster r;
  if (text.empty() || !(scaleX > 0) || !(scaleY > 0) || !std::isfinite(scaleX * scaleY)) return r;

  PangoLayout* layout = makeLayout(text, style);

  // The layout is made in clip units with no device matrix, and cairo scales the glyphs when they
  // are drawn. Pango told of a stretched matrix (the stage is stretched unevenly on most screens)
  // spaces the glyphs for the wrong axis; laid out in units, the text also breaks its lines alike
  // at every scale.
  PangoRectangle ink;
  pango_layout_get_extents(layout, &ink, nullptr);
  if (ink.width <= 0 || ink.height <= 0) {
    g_object_unref(layout);
    return r;
  }
  // Ink in units, then whole raster pixels with one pixel to spare for antialiasing.
  double x0 = double(ink.x) / PANGO_SCALE, y0 = double(ink.y) / PANGO_SCALE;
  double x1 = x0 + double(ink.width) / PANGO_SCALE, y1 = y0 + double(ink.height) / PANGO_SCALE;
  double sx = scaleX, sy = scaleY;
  fitRasterScale(x1 - x0 + 2 / sx, y1 - y0 + 2 / sy, sx, sy);
  double px0 = std::floor(x0 * sx) - 1, py0 = std::floor(y0 * sy) - 1;
  int w = std::max(1, int(std::ceil(x1 * sx) + 1 - px0));
  int h = std::max(1, int(std::ceil(y1 * sy) + 1 - py0));

  SurfaceRef surface = newRasterSurface(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    g_object_unref(layout);
    return r;
  }
  cairo_t* cr = cairo_create(surface.get());
  cairo_translate(cr, -px0, -py0);
  cairo_scale(cr, sx, sy);
  unsigned c = style.color;
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
  pango_cairo_show_layout(cr, layout);
  cairo_destroy(cr);
  g_object_unref(layout);
  cairo_surface_flush(surface.get());

  r.surface = std::move(surface);
  r.scaleX = sx;
  r.scaleY = sy;
  r.originX = px0 / sx;
  r.originY = py0 / sy;
  r.width = w;
  r.height = h;
  r.bytes = size_t(cairo_image_surface_get_stride(r.surface.get())) * size_t(h);
  return r;
}

}  // namespace plum::render
