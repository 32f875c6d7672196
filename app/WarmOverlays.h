#pragma once
// The window's first drawing of the overlays, made out of sight before they show.

#include "platform/render/Renderer.h"
#include "shell/GameRoot.h"

namespace plum {

/// Queues with the renderer the overlays that a network answer may open on any later frame (the
/// terms dialog when the feed fails, the pop-up holder, the exit question, the rate prompt), so
/// that they are rasterised out of sight, one drawing a frame after the first, and their first
/// showing costs a frame no more than any other. The first frame waits for none of them. Then
/// the screen as it stands: the first frame draws only what an opaque drawing over the whole
/// window leaves in sight (the intro over the title screen), and what it hides is made here, out
/// of sight, before it shows.
void warmOverlays(Renderer& renderer, GameRoot& root, int width, int height);

}  // namespace plum
