#pragma once
// The ten hair pieces of the styling station: nine front strands and the back hair, each with a
// style clip `h01_mc`, a change clip `h1_mc` and a hold clip `h2_mc`.

namespace plum {

class GameRoot;

inline constexpr int kFrontHoldIdle = 19;
inline constexpr int kBackHoldIdle = 7;

/// True when no piece is held: every front hold clip on 19 and the back hair's on 7.
bool hairFinished(GameRoot& root);

}  // namespace plum
