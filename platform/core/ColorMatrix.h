#pragma once
// A 4 x 5 colour matrix filter, applied to unpremultiplied RGBA in 0..255:
//   R' = m[0]*R + m[1]*G + m[2]*B + m[3]*A + m[4], and likewise G' (row 5..9), B', A'.

#include <array>

namespace plum {

using ColorMatrix = std::array<float, 20>;

inline constexpr ColorMatrix kIdentityMatrix = {1, 0, 0, 0, 0,  //
                                                0, 1, 0, 0, 0,  //
                                                0, 0, 1, 0, 0,  //
                                                0, 0, 0, 1, 0};

}  // namespace plum
