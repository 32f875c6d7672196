#pragma once
// Pictures of the stage: the scenario runner's screenshots.

#include <string>

#include "platform/core/Stage.h"
#include "platform/render/Renderer.h"

namespace plum {

/// Renders the stage stretched to width x height device pixels and writes it as a PNG.
bool writeScreenshot(Stage& stage, int width, int height, const std::string& path, std::string& error);

}  // namespace plum
