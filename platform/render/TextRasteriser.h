#pragma once
// Sets text fields with pango in Andika (fontconfig finds the font by name) and turns them into
// rasters. A field is laid out in its clip's units: its top-left corner is the clip's origin, lines
// wrap at the style's width, and the font size is in clip units. A `shrink` field keeps to one
// line and takes a smaller size where its text would pass the width.

#include <string>

#include "Raster.h"
#include "platform/core/Symbol.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace plum::render {

inline constexpr const char* kTextFamily = "Andika";

class TextRasteriser {
 public:
  TextRasteriser();
  ~TextRasteriser();
  TextRasteriser(const TextRasteriser&) = delete;
  TextRasteriser& operator=(const TextRasteriser&) = delete;

  /// The text at (scaleX, scaleY) pixels per unit, premultiplied ARGB32; the raster covers the
  /// ink of the text. Empty or blank text gives a raster without a surface. Text that is not
  /// valid UTF-8 is repaired first.
  Raster rasterise(const std::string& text, const TextStyle& style, double scaleX, double scaleY);
  /// How many lines the text takes in its field's wrap width (an empty text takes one).
  int lineCount(const std::string& text, const TextStyle& style) const;

 private:
  PangoLayout* makeLayout(const std::string& text, const TextStyle& style) const;
  PangoContext* context_ = nullptr;
};

/// The family fontconfig gives for the text font, bold or regular ("Andika" when the font is
/// installed; a fallback family's name when it is not).
std::string resolvedTextFamily(bool bold);

}  // namespace plum::render
