#pragma once
// Drawings written to a temporary folder, clips built from them by hand, and pixel helpers, for
// tests of the renderer. With PLUM_KEEP_SCENES=1 in the environment, each test's scenes are also
// saved to /tmp as PNG files for looking at.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "platform/core/Library.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"

namespace plum::test {

/// A straight (unpremultiplied) colour, printed as "rgba(r,g,b,a)" in failure messages.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
  bool near(const Rgba& o, int slack) const {
    return std::abs(r - o.r) <= slack && std::abs(g - o.g) <= slack && std::abs(b - o.b) <= slack &&
           std::abs(a - o.a) <= slack;
  }
  friend std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
  }
};

inline constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};
inline constexpr uint32_t kWhiteBackground = 0xFFFFFFFF, kBlackBackground = 0xFF000000;

inline Rgba pixel(const Bitmap& b, int x, int y) {
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return {-1, -1, -1, -1};
  uint32_t p = b.at(x, y);
  int a = int(p >> 24);
  auto un = [a](uint32_t c) { return a ? int((c * 255 + unsigned(a) / 2) / unsigned(a)) : 0; };
  return {un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), a};
}

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name_)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    artDir_ = std::filesystem::temp_directory_path() /
              ("plum-render-" + std::to_string(::getpid()) + "-" + name_);
    std::filesystem::create_directories(artDir_);
    renderer_ = std::make_unique<Renderer>(artDir_);
  }
  void TearDown() override {
    renderer_.reset();
    std::filesystem::remove_all(artDir_);
  }

  /// Writes an SVG drawing with the viewBox "x y w h" and the given body, and registers it.
  const Art* drawing(const std::string& file, Rect box, const std::string& body) {
    std::ofstream(artDir_ / file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << box.x
                                  << " " << box.y << " " << box.width << " " << box.height
                                  << "\" width=\"" << box.width << "\" height=\"" << box.height
                                  << "\">" << body << "</svg>";
    return library_.addArt(file, box);
  }
  /// A drawing filled with one colour over its whole viewBox.
  const Art* block(const std::string& file, Rect box, const std::string& fill) {
    char body[200];
    std::snprintf(body, sizeof body, "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"%s\"/>",
                  box.x, box.y, box.width, box.height, fill.c_str());
    return drawing(file, box, body);
  }

  std::shared_ptr<Clip> shape(const Art* art, double x = 0, double y = 0) {
    auto c = std::make_shared<Clip>(library_, nullptr, Clip::Kind::Shape);
    c->initShape(art);
    c->x = x;
    c->y = y;
    return c;
  }
  std::shared_ptr<Clip> group(double x = 0, double y = 0) {
    auto c = std::make_shared<Clip>(library_, nullptr);
    c->x = x;
    c->y = y;
    return c;
  }
  std::shared_ptr<Clip> text(const std::string& s, const TextStyle& style, double x, double y) {
    auto c = std::make_shared<Clip>(library_, nullptr, Clip::Kind::Text);
    c->initText(s, style);
    c->x = x;
    c->y = y;
    return c;
  }

  /// The scene at width x height device pixels, the stage stretched over it.
  Bitmap draw(const Clip& root, int width = 800, int height = 600,
              uint32_t background = kWhiteBackground) {
    return renderer_->renderToBitmap(root, width, height, exactFit(width, height), background);
  }
  /// Saves a scene as /tmp/plum-render-<test>-<tag>.png when PLUM_KEEP_SCENES is set.
  void keep(const Bitmap& b, const std::string& tag) {
    if (!std::getenv("PLUM_KEEP_SCENES")) return;
    writePng("/tmp/plum-render-" + name_ + "-" + tag + ".png", b);
  }

  Library library_;
  std::filesystem::path artDir_;
  std::unique_ptr<Renderer> renderer_;
  std::string name_;
};

}  // namespace plum::test
