// What the renderer keeps in memory: an opaque raster held once, a raster let go taken by the
// next one or given back, parsed drawings bounded and parsed again on need with the same pixels,
// large drawings made in bands with the pixels of the whole.

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "RenderFixture.h"
#include "platform/render/ArtRasteriser.h"
#include "platform/render/ColorFilter.h"
#include "platform/render/RasterMemory.h"

namespace plum::test {
namespace {

// A w x h ARGB32 surface filled with one premultiplied pixel value.
render::SurfaceRef filled(int w, int h, uint32_t argb) {
  render::SurfaceRef s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x] = argb;
  cairo_surface_mark_dirty(s.get());
  return s;
}

struct OpaqueCase {
  const char* what;
  uint32_t pixel;    // every pixel of the source
  uint32_t oddOne;   // the pixel at (3, 2), where it differs
  bool becomesRgb24;
};

TEST(OpaqueRasterTest, AnOpaqueRasterBecomesRgb24OverItsOwnPixelsAndOutlivesTheSource) {
  const OpaqueCase cases[] = {
      {"opaque everywhere", 0xFF336699, 0xFF000000, true},
      {"one translucent pixel", 0xFF336699, 0x80101010, false},
      {"clear everywhere", 0x00000000, 0x00000000, false},
  };
  for (const OpaqueCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int w = 13, h = 7;  // a width whose stride is padded
    render::SurfaceRef source = filled(w, h, c.pixel);
    {
      unsigned char* data = cairo_image_surface_get_data(source.get());
      reinterpret_cast<uint32_t*>(data + 2 * size_t(cairo_image_surface_get_stride(source.get())))[3] = c.oddOne;
      cairo_surface_mark_dirty(source.get());
    }
    const unsigned char* sourcePixels = cairo_image_surface_get_data(source.get());
    render::SurfaceRef out = render::opaqueAsRgb24(source);
    ASSERT_TRUE(out);
    EXPECT_EQ(cairo_image_surface_get_format(out.get()), c.becomesRgb24 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32);
    EXPECT_EQ(cairo_image_surface_get_data(out.get()), sourcePixels) << "the pixels are not copied";
    source = render::SurfaceRef();  // the caller lets go of the source: the result keeps its pixels
    ASSERT_EQ(cairo_image_surface_get_width(out.get()), w);
    ASSERT_EQ(cairo_image_surface_get_height(out.get()), h);

    // Painted onto a white target, the result shows the source's colours.
    render::SurfaceRef target = filled(w, h, 0xFFFFFFFF);
    cairo_t* cr = cairo_create(target.get());
    cairo_set_source_surface(cr, out.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target.get());
    const unsigned char* got = cairo_image_surface_get_data(target.get());
    int stride = cairo_image_surface_get_stride(target.get());
    auto at = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(got + size_t(y) * stride)[x]; };
    if (c.becomesRgb24) {
      EXPECT_EQ(at(0, 0), c.pixel);
      EXPECT_EQ(at(3, 2), c.oddOne);
      EXPECT_EQ(at(w - 1, h - 1), c.pixel);
    } else if (c.pixel == 0) {
      EXPECT_EQ(at(5, 5), 0xFFFFFFFFu) << "a clear raster leaves the white";
    }
  }
}

// Bytes of two rasters' pixels that differ; -1 when their sizes or formats differ.
long differingBytes(const render::Raster& a, const render::Raster& b) {
  if (!a.surface || !b.surface) return a.surface || b.surface ? -1 : 0;
  cairo_surface_t *sa = a.surface.get(), *sb = b.surface.get();
  int w = cairo_image_surface_get_width(sa), h = cairo_image_surface_get_height(sa);
  if (w != cairo_image_surface_get_width(sb) || h != cairo_image_surface_get_height(sb) ||
      cairo_image_surface_get_format(sa) != cairo_image_surface_get_format(sb))
    return -1;
  int stride = cairo_image_surface_get_stride(sa);
  const unsigned char *pa = cairo_image_surface_get_data(sa), *pb = cairo_image_surface_get_data(sb);
  long differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 4; ++x) differ += pa[size_t(y) * stride + x] != pb[size_t(y) * stride + x];
  return differ;
}

// Drawings of the game that exercise what parsing sets up: text (drawn at an even scale under an
// uneven one), gradients, a blur, a mask, a clip path, translucent dots turned to fill opacity.
const char* const kGameDrawings[] = {
    "shell/progress_card.svg", "shell/logo.svg",          "figure/misc/hair_glow.svg",
    "shell/bg_title.svg",      "figure/backhair/back_curly_line.svg", "shell/button_rate.svg", "figure/body/cape.svg",
};

TEST(ParsedDrawingsTest, ADrawingLetGoAndParsedAgainGivesTheSamePixels) {
  const std::filesystem::path art = std::filesystem::path(PLUM_CONTENT_DIR) / "art";
  Library library;
  std::vector<const Art*> drawings;
  for (const char* src : kGameDrawings) {
    std::error_code ec;
    ASSERT_TRUE(std::filesystem::exists(art / src, ec)) << src;
    drawings.push_back(library.addArt(src, {0, 0, 200, 150}));
  }
  // One keeps every drawing parsed; the other none but the one in hand, so it parses each again.
  render::ArtRasteriser keeps(art, SIZE_MAX), letsGo(art, 0);
  const double scales[][2] = {{1, 1}, {2.4, 1.8}, {1.35, 1.0125}};
  for (int round = 0; round < 2; ++round)
    for (const auto& s : scales)
      for (const Art* d : drawings) {
        SCOPED_TRACE(d->src + " at " + std::to_string(s[0]) + " x " + std::to_string(s[1]));
        render::Raster a = keeps.rasterise(*d, s[0], s[1]), b = letsGo.rasterise(*d, s[0], s[1]);
        ASSERT_TRUE(a.surface);
        EXPECT_EQ(differingBytes(a, b), 0);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.originX, b.originX);
      }
  const size_t each = std::size(kGameDrawings), rasterised = 2 * std::size(scales) * each;
  EXPECT_EQ(keeps.parses(), each);
  EXPECT_EQ(keeps.parsedCount(), each);
  EXPECT_EQ(letsGo.parses(), rasterised) << "every drawing but the one in hand was let go";
  EXPECT_EQ(letsGo.parsedCount(), 1u);
  EXPECT_TRUE(keeps.problems().empty() && letsGo.problems().empty());
}

class ParsedBoundTest : public RenderFixture {};

TEST_F(ParsedBoundTest, TheDrawingsKeptParsedStayWithinTheirFilesBytesLeastRecentlyUsedFirst) {
  // Four drawings whose files are about the same size; the bound holds two and a half of them.
  std::vector<const Art*> d;
  for (const char* name : {"a.svg", "b.svg", "c.svg", "d.svg"}) d.push_back(block(name, {0, 0, 40, 30}, "#336699"));
  const size_t fileBytes = std::filesystem::file_size(artDir_ / "a.svg");
  render::ArtRasteriser arts(artDir_, fileBytes * 5 / 2);
  struct Step {
    int drawing;
    size_t parsesAfter, keptAfter;
  };
  const Step steps[] = {
      {0, 1, 1}, {1, 2, 2}, {0, 2, 2},  // a used again while kept: not parsed again
      {2, 3, 2},                        // c parsed: b, used least lately, let go
      {0, 3, 2},                        // a still kept
      {1, 4, 2},                        // b parsed again; c let go
      {3, 5, 2}, {2, 6, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string("drawing ") + char('a' + s.drawing));
    render::Raster r = arts.rasterise(*d[size_t(s.drawing)], 2, 2);
    ASSERT_TRUE(r.surface);
    EXPECT_EQ(r.width, 80);
    EXPECT_EQ(arts.parses(), s.parsesAfter);
    EXPECT_EQ(arts.parsedCount(), s.keptAfter);
    EXPECT_LE(arts.parsedSourceBytes(), fileBytes * 5 / 2);
  }
  // A drawing larger than the whole bound is still drawn, kept alone while in hand.
  std::string big(size_t(fileBytes) * 3, ' ');
  const Art* large = drawing("large.svg", {0, 0, 40, 30}, "<rect width=\"40\" height=\"30\" fill=\"#f00\"/>" + big);
  EXPECT_TRUE(arts.rasterise(*large, 1, 1).surface);
  EXPECT_EQ(arts.parsedCount(), 1u);
  EXPECT_TRUE(arts.problems().empty());
}

TEST_F(ParsedBoundTest, AnUnreadableDrawingIsTriedOnceWhateverTheBound) {
  const Art* broken = drawing("broken.svg", {0, 0, 40, 30}, "<rect width=");
  render::ArtRasteriser arts(artDir_, 0);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(arts.rasterise(*broken, 1, 1).surface);
  // Mended on disk later: it stays what it was when first read, as before the bound.
  block("broken.svg", {0, 0, 40, 30}, "#00FF00");
  EXPECT_FALSE(arts.rasterise(*broken, 1, 1).surface);
  EXPECT_EQ(arts.parses(), 0u);
  EXPECT_EQ(arts.problems().size(), 1u);
}

// The largest difference of one channel between two rasters of the same size; -1 when they differ
// in size.
int worstChannel(const render::Raster& a, const render::Raster& b) {
  if (!a.surface || !b.surface || a.width != b.width || a.height != b.height) return -1;
  int stride = cairo_image_surface_get_stride(a.surface.get()), worst = 0;
  const unsigned char *pa = cairo_image_surface_get_data(a.surface.get()),
                      *pb = cairo_image_surface_get_data(b.surface.get());
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width * 4; ++x)
      worst = std::max(worst, std::abs(int(pa[size_t(y) * stride + x]) - int(pb[size_t(y) * stride + x])));
  return worst;
}

struct BandCase {
  const char* what;
  const char* src;  // below the game's art, or one of the fixture's drawings
  Rect viewBox;
  double scaleX, scaleY;
  bool banded;
  int slack = 0;  // levels a channel may differ: resampling a band starts its filter's steps anew
};

class BandTest : public RenderFixture {};

// The viewBox of one of the game's drawings.
Rect viewBoxOf(const char* src) {
  std::ifstream in(std::filesystem::path(PLUM_CONTENT_DIR) / "art" / src);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = text.find("viewBox=\"");
  Rect r;
  if (at != std::string::npos)
    std::sscanf(text.c_str() + at + 9, "%lf %lf %lf %lf", &r.x, &r.y, &r.width, &r.height);
  return r;
}

TEST_F(BandTest, ADrawingDrawnInBandsGivesThePixelsOfTheWholeDrawing) {
  // Blurred strokes that cross every band's edge, a sharp line over them, and a blur whose
  // reach a transform could change (drawn whole).
  const char* strokes =
      "<defs><filter id=\"b\" x=\"-20%\" y=\"-20%\" width=\"140%\" height=\"140%\">"
      "<feGaussianBlur stdDeviation=\"6 3\"/></filter></defs>"
      "<path d=\"M20 10 L180 290 M180 10 L20 290\" stroke=\"#C03070\" stroke-width=\"18\" fill=\"none\" "
      "filter=\"url(#b)\" opacity=\"0.9\"/>"
      "<path d=\"M10 150 H190\" stroke=\"#203080\" stroke-width=\"3\" stroke-dasharray=\"4 9\"/>";
  drawing("cross.svg", {0, 0, 200, 300}, strokes);
  drawing("turned.svg", {0, 0, 200, 300}, std::string("<g transform=\"scale(1)\">") + strokes + "</g>");
  // A disc showing through a masked window whose edge runs diagonally over the bands.
  drawing("masked.svg", {0, 0, 400, 400},
          "<mask id=\"m\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"400\" height=\"400\">"
          "<path d=\"M0 0 L400 0 L0 400 Z\" fill=\"#FFFFFF\"/><circle cx=\"100\" cy=\"100\" r=\"40\" fill=\"#808080\"/>"
          "</mask><circle cx=\"200\" cy=\"200\" r=\"190\" fill=\"#30A060\" stroke=\"#102030\" stroke-width=\"7\" "
          "mask=\"url(#m)\"/>");
  const Rect glowBox{226, 10, 348, 295}, outlineBox{248, 34, 304, 317};
  const Rect logoBox = viewBoxOf("shell/logo.svg"), exitBox = viewBoxOf("shell/exit_card.svg");
  const BandCase cases[] = {
      {"the hair's glow at the figure's scale in a 1080p window", "figure/misc/hair_glow.svg", glowBox, 3.6, 2.7, true},
      {"the hair's glow at 800 x 600", "figure/misc/hair_glow.svg", glowBox, 1.5, 1.5, true},
      {"the hair's glow, too small to cut", "figure/misc/hair_glow.svg", glowBox, 1, 1, false},
      {"crossing strokes, uneven scale", "cross.svg", {0, 0, 200, 300}, 2.4, 1.8, true},
      {"a blur under a transform", "turned.svg", {0, 0, 200, 300}, 2.4, 1.8, false},
      {"a masked hair outline zoomed in a 1080p window", "figure/backhair/back_base_line.svg", outlineBox, 4.8, 3.6, true},
      {"the same outline at the window's scale", "figure/backhair/back_base_line.svg", outlineBox, 2.4, 1.8, false},
      {"a masked disc, large", "masked.svg", {0, 0, 400, 400}, 3.3, 3.1, true},
      // Text under an uneven scale: the even picture in bands of the raster's rows.
      {"the progress card in a 1080p window", "shell/progress_card.svg", {0, 0, 800, 600}, 2.4, 1.8, true, 2},
      {"the logo at the end of its zoom", "shell/logo.svg", logoBox, 4.2, 3.15, true, 2},
      {"the logo on the title in a 1080p window, small", "shell/logo.svg", logoBox, 2.4, 1.8, false, 2},
      {"the exit card in a window taller than wide", "shell/exit_card.svg", exitBox, 1.6, 2.6, true, 2},
  };
  const std::filesystem::path gameArt = std::filesystem::path(PLUM_CONTENT_DIR) / "art";
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.what);
    const bool game = std::string(c.src).find('/') != std::string::npos;
    const std::filesystem::path dir = game ? gameArt : artDir_;
    Library library;
    const Art* art = library.addArt(c.src, c.viewBox);
    render::ArtRasteriser whole(dir, SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX), bands(dir);
    render::Raster a = whole.rasterise(*art, c.scaleX, c.scaleY), b = bands.rasterise(*art, c.scaleX, c.scaleY);
    ASSERT_TRUE(a.surface && b.surface);
    EXPECT_EQ(bands.bandedRasters(), c.banded ? 1u : 0u);
    EXPECT_EQ(whole.bandedRasters(), 0u);
    EXPECT_LE(worstChannel(a, b), c.slack);
    EXPECT_GE(worstChannel(a, b), 0) << "the same size";
  }
}

// Whether the byte at `p` lies in one of the process's mappings.
bool mapped(const void* p) {
  std::ifstream maps("/proc/self/maps");
  const auto at = reinterpret_cast<uintptr_t>(p);
  unsigned long start = 0, end = 0;
  std::string rest;
  while (maps >> std::hex >> start) {
    maps.ignore(1);
    maps >> std::hex >> end;
    std::getline(maps, rest);
    if (at >= start && at < end) return true;
  }
  return false;
}

TEST(RasterMappingTest, ARasterLetGoIsTakenClearedByTheNextOrGivenBackOnceAFrame) {
  render::releaseFreedRasters();
  const render::RasterMappings before = render::rasterMappings();
  const int w = 256, h = 256;  // 256 KiB: a mapping of its own
  render::SurfaceRef first = render::newRasterSurface(CAIRO_FORMAT_ARGB32, w, h);
  ASSERT_EQ(cairo_surface_status(first.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(render::rasterMappings().held - before.held, size_t(256) << 10);
  unsigned char* pixels = cairo_image_surface_get_data(first.get());
  const int stride = cairo_image_surface_get_stride(first.get());
  for (size_t i = 0; i < size_t(stride) * h; ++i) ASSERT_EQ(pixels[i], 0) << "a new raster is clear";
  std::memset(pixels, 0xAB, size_t(stride) * h);
  cairo_surface_mark_dirty(first.get());
  first = render::SurfaceRef();
  EXPECT_TRUE(mapped(pixels)) << "let go, it waits for the frame's next raster";
  EXPECT_EQ(render::rasterMappings().held, before.held);
  EXPECT_EQ(render::rasterMappings().waiting, size_t(256) << 10);

  // A smaller raster takes it, clear again, in the format and size asked for.
  render::SurfaceRef second = render::newRasterSurface(CAIRO_FORMAT_RGB24, w, h / 2);
  ASSERT_EQ(cairo_surface_status(second.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_data(second.get()), pixels);
  EXPECT_EQ(cairo_image_surface_get_format(second.get()), CAIRO_FORMAT_RGB24);
  EXPECT_EQ(cairo_image_surface_get_height(second.get()), h / 2);
  int dirty = 0;
  for (size_t i = 0; i < size_t(stride) * (h / 2); ++i) dirty += pixels[i] != 0;
  EXPECT_EQ(dirty, 0) << "the last raster's pixels showed through";

  // Let go with no raster to take it, it goes back to the system.
  EXPECT_EQ(render::rasterMappings().held - before.held, size_t(128) << 10) << "held as it was cut down";
  second = render::SurfaceRef();
  render::releaseFreedRasters();
  EXPECT_FALSE(mapped(pixels));
  EXPECT_EQ(render::rasterMappings().held, before.held);
  EXPECT_EQ(render::rasterMappings().waiting, 0u);

  // A small raster, and sizes cairo refuses, come as cairo makes them.
  render::SurfaceRef small = render::newRasterSurface(CAIRO_FORMAT_ARGB32, 16, 16);
  EXPECT_EQ(cairo_surface_status(small.get()), CAIRO_STATUS_SUCCESS);
  render::SurfaceRef refused = render::newRasterSurface(CAIRO_FORMAT_ARGB32, -4, 16);
  EXPECT_NE(cairo_surface_status(refused.get()), CAIRO_STATUS_SUCCESS);
}

// The heap is given back once rasters were made or let go since the last time, else only at
// every 120th asking: a quiet loop does not trim its heap every pass.
TEST(MemoryTrimTest, DueAfterNewRastersOrEveryHundredAndTwentiethAsking) {
  render::MemoryTrim trim;
  EXPECT_FALSE(trim.due(0, 0)) << "nothing made yet";
  EXPECT_TRUE(trim.due(3, 0)) << "rasters made";
  EXPECT_FALSE(trim.due(3, 0));
  EXPECT_TRUE(trim.due(3, 1)) << "a raster let go";
  int quiet = 1;
  while (!trim.due(3, 1)) ++quiet;
  EXPECT_EQ(quiet, 120) << "askings until a quiet loop trims anyway";
  EXPECT_FALSE(trim.due(3, 1)) << "and counts again from there";
}

}  // namespace
}  // namespace plum::test
