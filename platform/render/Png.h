#pragma once
// Writing pictures as PNG files (straight, not premultiplied, RGBA).

#include <string>
#include <vector>

#include "platform/core/Bitmap.h"

namespace plum {

/// Writes `picture` to `path`; false (and no file left behind) when the picture is empty or
/// malformed or the file cannot be written.
bool writePng(const std::string& path, const Bitmap& picture);

/// The straight RGBA bytes (R, G, B, A per pixel, rows top first) of a premultiplied picture.
std::vector<unsigned char> straightRgba(const Bitmap& picture);

}  // namespace plum
