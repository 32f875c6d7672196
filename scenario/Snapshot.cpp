#include "Snapshot.h"

#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "shell/Game.h"

namespace plum {

bool writeScreenshot(Stage& stage, int width, int height, const std::string& path, std::string& error) {
  if (!stage.root()) {
    error = "no stage to draw";
    return false;
  }
  // A renderer per picture: screenshots are rare, and a cold cache shows what a fresh start draws.
  Renderer renderer(contentDir() / "art");
  // As the window shows it: the stage fitted to the screen, the screen's backdrop in the margins.
  const Clip& root = *stage.root();
  const StageFit fit = fitStage(width, height, root.localTransform());
  Bitmap picture = renderer.renderToBitmap(Renderer::screenLayers(root, nullptr, fit), width, height, 0xFF000000);
  if (picture.width == 0) {
    error = "a picture size of " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  if (!writePng(path, picture)) {
    error = "a write error";
    return false;
  }
  return true;
}

}  // namespace plum
