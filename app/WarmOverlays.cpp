/*
 * Queues each overlay found hidden, then the root clip, passing the renderer weak references.
 */
#include "WarmOverlays.h"

#include "promo/Promo.h"

namespace plum {

void warmOverlays(Renderer& renderer, GameRoot& root, int width, int height) {
  if (width < 1 || height < 1) return;
  for (const char* path : kPromoOverlays) {
    Clip* overlay = root.find(path);
    // One already visible needs no separate turn: it's drawn as part of the root.
    if (!overlay || overlay->visible) continue;
    renderer.prepareLater(overlay->weak_from_this(), width, height);
  }
  renderer.prepareLater(root.clip().weak_from_this(), width, height);
}

}  // namespace plum
