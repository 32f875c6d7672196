#pragma once
// JPEG encoding of a picture buffer (libjpeg-turbo).

#include <cstdint>
#include <vector>

#include "platform/core/Bitmap.h"

namespace plum {

/// The picture as a baseline JPEG at `quality` (1..100, full-resolution colour at 90 and above);
/// alpha is dropped, so pass an opaque picture. Empty when the picture is empty or encoding fails.
std::vector<uint8_t> encodeJpeg(const Bitmap& picture, int quality);

}  // namespace plum
