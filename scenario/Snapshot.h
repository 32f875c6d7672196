#pragma once
// Pictures of the stage: the scenario runner's screenshots, and the window's first drawing of the
// overlays.

#include <string>

#include "platform/core/Stage.h"
#include "platform/render/Renderer.h"
#include "shell/GameRoot.h"

namespace plum {

/// Renders the stage stretched to width x height device pixels and writes it as a PNG.
bool writeScreenshot(Stage& stage, int width, int height, const std::string& path, std::string& error);

/// Queues with the renderer the overlays that a network answer may open on any later frame (the
/// terms dialog when the feed fails, the pop-up holder, the exit question, the rate prompt), so
/// that they are rasterised out of sight, one drawing a frame after the first, and their first
/// showing costs a frame no more than any other. The first frame waits for none of them. Then
/// the screen as it stands: the first frame draws only what an opaque drawing over the whole
/// window leaves in sight (the intro over the title screen), and what it hides is made here, out
/// of sight, before it shows.
void warmOverlays(Renderer& renderer, GameRoot& root, int width, int height);

}  // namespace plum
