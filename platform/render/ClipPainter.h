#pragma once
// The renderer as the game's painter of single clips (the saved picture).

#include "platform/render/Renderer.h"
#include "platform/services/Services.h"

namespace plum {

class RendererPainter final : public ClipPainter {
 public:
  explicit RendererPainter(Renderer& renderer) : renderer_(renderer) {}
  Bitmap paint(const Clip& clip, int width, int height, uint32_t background) override {
    // The renderer draws a root with its own transform; undo it so the clip's origin is the
    // picture's corner at one unit per pixel.
    Transform unitPixels{1, 1, 0, 0};
    return renderer_.renderToBitmap(clip, width, height, unitPixels * inverse(clip.localTransform()), background);
  }
  int textLines(const std::string& text, const TextStyle& style) override { return renderer_.textLines(text, style); }

 private:
  Renderer& renderer_;
};

}  // namespace plum
