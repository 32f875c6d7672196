#pragma once
// Decoding downloaded pictures: PNG, JPEG, and the first frame of a GIF, each with its own
// well-kept library. The size is read from the header and checked before any pixel buffer is
// made, so a picture that claims to be huge costs nothing. Bytes that are not one of these
// pictures are refused; nothing else is ever made of downloaded bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Bitmap.h"

namespace plum {

inline constexpr int kMaxPictureSide = 4096;

/// The picture in premultiplied ARGB, or nullopt with `why` set ("not a picture", "too large: …").
std::optional<Bitmap> decodePicture(const std::vector<uint8_t>& bytes, std::string& why);

}  // namespace plum
