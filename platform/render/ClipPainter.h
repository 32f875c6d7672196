#pragma once
// The renderer as the game's painter of single clips (the saved picture).

#include <memory>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/services/Services.h"

namespace plum {

class RendererPainter final : public ClipPainter {
 public:
  explicit RendererPainter(Renderer& renderer) : renderer_(renderer) {}
  Bitmap paint(const Clip& clip, int width, int height, uint32_t background) override;
  int textLines(const std::string& text, const TextStyle& style) override { return renderer_.textLines(text, style); }

  /// Queues the clip's picture for prepareNext(): the rasters of every shown drawing in it at the
  /// scale its picture draws them, made through the renderer's cache.
  void prepareLater(const Clip& clip, int width, int height) override;
  /// At most this many clips are prepared in one slice.
  static constexpr int kClipsPerSlice = 32;
  /// One slice of the queued picture: its clips prepared innermost first, each as it stands now
  /// (hidden ones are skipped), up to the first that made a raster (its own drawing or text; a
  /// masked one with its mask). False when nothing was left. A loop calls it when a frame left
  /// time over.
  bool prepareNext();
  /// Whether a queued picture has clips left to prepare.
  bool preparing() const { return !walk_.empty(); }

 private:
  // How paint() maps `clip`: its origin the picture's top left at one unit per pixel.
  static Transform pictureMapping(const Clip& clip);

  Renderer& renderer_;
  std::weak_ptr<const Clip> picture_;
  int width_ = 0, height_ = 0;
  std::vector<std::weak_ptr<const Clip>> walk_;  // the picture's clips, the next one last
};

}  // namespace plum
