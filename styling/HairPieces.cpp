#include "HairPieces.h"

#include <string>

#include "shell/ClientFigure.h"
#include "shell/GameRoot.h"

namespace plum {

bool hairFinished(GameRoot& root) {
  for (int piece = 1; piece <= 10; ++piece) {
    Clip* hold = root.find(std::string(hairPiecePath(piece)) + "/h2_mc");
    int idle = piece <= kFrontStrands ? kFrontHoldIdle : kBackHoldIdle;
    if (hold && hold->currentFrame() != idle) return false;
  }
  return true;
}

}  // namespace plum
