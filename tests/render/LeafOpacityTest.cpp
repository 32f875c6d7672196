// Lone filled shapes read with `fill-opacity`, and lone stroked ones with `stroke-opacity`, in
// place of `opacity`: which shapes are turned, and that every drawing of the game looks the same
// either way.

#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/render/LeafOpacity.h"

namespace plum::render {
namespace {

// Runs foldLeafOpacity over SVG text and checks it in two ways. The first test compares the
// returned text with an expected string, row by row, for small hand-written documents. The second
// walks the .svg files of the game's art folder and, for each one the function alters, draws the
// text before and after through librsvg and compares the two pictures byte by byte. The helper
// between them turns text into a cairo surface that its caller must destroy.
TEST(LeafOpacity, TurnsOnlyShapesThatAreFilledOrStrokedAlone) {
  struct Case {
    // Printed only when the row fails, to tell which one it was.
    const char* what;
    const char* in;
    // The same text as `in` where the shape must be left alone, so an unwanted rewrite fails just
    // as a missing one does.
    const char* out;
  };
  // `opacity` fades the finished picture of an element, while `fill-opacity` and `stroke-opacity`
  // fade one paint as it is laid down. The two agree only when a single paint makes up the shape.
  // With both a fill and a stroke at 0.5, the inner half of the stroke lies over the fill, which
  // would then show through it, so such rows stay as they are. A stroke may also come from an
  // enclosing group, so the rows cover groups that set it, set it to none, or have closed already.
  const Case kCases[] = {
      {"a filled dot", R"(<svg><circle cx="1" cy="1" r="1" fill="#fff" opacity="0.8"/></svg>)",
       R"(<svg><circle cx="1" cy="1" r="1" fill="#fff" fill-opacity="0.8"/></svg>)"},
      {"each of several shapes", R"(<svg><rect opacity="0.5"/><path d="M0 0" opacity='0.2'/></svg>)",
       R"(<svg><rect fill-opacity="0.5"/><path d="M0 0" fill-opacity='0.2'/></svg>)"},
      {"a stroked dot", R"(<svg><circle r="1" stroke="#000" opacity="0.8"/></svg>)",
       R"(<svg><circle r="1" stroke="#000" opacity="0.8"/></svg>)"},
      {"a dot stroked by its group", R"(<svg><g stroke="#000"><circle r="1" opacity="0.8"/></g></svg>)",
       R"(<svg><g stroke="#000"><circle r="1" opacity="0.8"/></g></svg>)"},
      {"after the stroked group closes", R"(<svg><g stroke="red"><g></g></g><circle opacity="0.8"/></svg>)",
       R"(<svg><g stroke="red"><g></g></g><circle fill-opacity="0.8"/></svg>)"},
      {"a group with stroke none", R"(<svg><g stroke="none"><rect opacity="0.3"/></g></svg>)",
       R"(<svg><g stroke="none"><rect fill-opacity="0.3"/></g></svg>)"},
      {"a group's own opacity", R"(<svg><g opacity="0.5"><rect/></g></svg>)",
       R"(<svg><g opacity="0.5"><rect/></g></svg>)"},
      {"a shape with children", R"(<svg><rect opacity="0.5"><title>t</title></rect></svg>)",
       R"(<svg><rect opacity="0.5"><title>t</title></rect></svg>)"},
      {"a fill opacity of its own", R"(<svg><rect fill-opacity="0.5" opacity="0.5"/></svg>)",
       R"(<svg><rect fill-opacity="0.5" opacity="0.5"/></svg>)"},
      {"a style", R"(<svg><rect style="fill:red" opacity="0.5"/></svg>)",
       R"(<svg><rect style="fill:red" opacity="0.5"/></svg>)"},
      {"a filter", R"s(<svg><rect filter="url(#f)" opacity="0.5"/></svg>)s",
       R"s(<svg><rect filter="url(#f)" opacity="0.5"/></svg>)s"},
      {"text", R"(<svg><text opacity="0.5">Hi</text></svg>)", R"(<svg><text opacity="0.5">Hi</text></svg>)"},
      {"a style sheet anywhere", R"(<svg><style>rect{stroke:red}</style><rect opacity="0.5"/></svg>)",
       R"(<svg><style>rect{stroke:red}</style><rect opacity="0.5"/></svg>)"},
      {"a comment", R"(<svg><!-- <g stroke="red"> --><rect opacity="0.5"/></svg>)",
       R"(<svg><!-- <g stroke="red"> --><rect fill-opacity="0.5"/></svg>)"},
      {"cut short", R"(<svg><rect opacity="0.5")", R"(<svg><rect opacity="0.5")"},
      {"a line stroked alone", R"(<svg><path d="M0 0L9 9" fill="none" stroke="#000" opacity="0.5"/></svg>)",
       R"(<svg><path d="M0 0L9 9" fill="none" stroke="#000" stroke-opacity="0.5"/></svg>)"},
      {"stroked alone inside a stroked group", R"(<svg><g stroke="red"><path fill="none" stroke="#000" opacity="0.5"/></g></svg>)",
       R"(<svg><g stroke="red"><path fill="none" stroke="#000" stroke-opacity="0.5"/></g></svg>)"},
      {"stroked and filled", R"(<svg><path fill="#fff" stroke="#000" opacity="0.5"/></svg>)",
       R"(<svg><path fill="#fff" stroke="#000" opacity="0.5"/></svg>)"},
      {"stroked, its fill left black", R"(<svg><path d="M0 0L9 0L9 9Z" stroke="#000" opacity="0.5"/></svg>)",
       R"(<svg><path d="M0 0L9 0L9 9Z" stroke="#000" opacity="0.5"/></svg>)"},
      {"its stroke only from its group", R"(<svg><g stroke="red"><path fill="none" opacity="0.5"/></g></svg>)",
       R"(<svg><g stroke="red"><path fill="none" opacity="0.5"/></g></svg>)"},
      {"a stroke opacity of its own", R"(<svg><path fill="none" stroke="#000" stroke-opacity="0.5" opacity="0.5"/></svg>)",
       R"(<svg><path fill="none" stroke="#000" stroke-opacity="0.5" opacity="0.5"/></svg>)"},
      {"a stroke opacity from its group", R"(<svg><g stroke-opacity="0.5"><path fill="none" stroke="#000" opacity="0.5"/></g></svg>)",
       R"(<svg><g stroke-opacity="0.5"><path fill="none" stroke="#000" opacity="0.5"/></g></svg>)"},
      {"a marker on it", R"s(<svg><path fill="none" stroke="#000" marker-end="url(#m)" opacity="0.5"/></svg>)s",
       R"s(<svg><path fill="none" stroke="#000" marker-end="url(#m)" opacity="0.5"/></svg>)s"},
      {"stroke none, fill none", R"(<svg><path fill="none" stroke="none" opacity="0.5"/></svg>)",
       R"(<svg><path fill="none" stroke="none" opacity="0.5"/></svg>)"},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
  for (const Case& c : kCases) EXPECT_EQ(foldLeafOpacity(c.in), c.out) << c.what;
}

// The drawing at (sx, sy) pixels per unit over its whole document, or null.
cairo_surface_t* rasterise(const std::string& text, double sx, double sy) {
  // librsvg fills this in when parsing fails, and the message then belongs to this function to
  // free.
  GError* error = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
  if (!h) {
    if (error) g_error_free(error);
    return nullptr;
  }
  gdouble w = 0, hgt = 0;
  // A document whose size cannot be worked out in pixels, such as one with no width and height or
  // with percentages, makes the call return false, and 800 x 600 stands in. The comma puts both
  // assignments under the one `if`.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt) || w <= 0 || hgt <= 0) w = 800, hgt = 600;
  // Only the pixels wholly inside the drawing's box: past it, librsvg clips a translucent group
  // to the box and a plain shape not, so a last part-covered column may differ.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w * sx), int(hgt * sy));
  cairo_t* cr = cairo_create(s);
  // The scale sits on the context, so the viewport stays in the document's own units: 800 x 600 at
  // 2.4 and 1.8 fills 1920 x 1080 pixels.
  cairo_scale(cr, sx, sy);
  RsvgRectangle viewport{0, 0, w, hgt};
  rsvg_handle_render_document(h, cr, &viewport, nullptr);
  cairo_destroy(cr);
  // Cairo requires a flush before pixels are read straight from memory, as the caller does.
  cairo_surface_flush(s);
  g_object_unref(h);
  // The pixels are finished by now, so the surface needs neither the handle nor the context;
  // ownership passes to the caller.
  return s;
}

TEST(LeafOpacity, EveryDrawingOfTheGameLooksTheSameEitherWay) {
  const std::filesystem::path art = std::filesystem::path(PLUM_CONTENT_DIR) / "art";
  // Both counts are checked after the loop. An empty folder, or a function that returned its input
  // each time, would otherwise compare no pixels and still pass.
  int drawings = 0, turned = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(art)) {
    // The walk yields folders and other files too; the extension must match exactly, in lower
    // case.
    if (entry.path().extension() != ".svg") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string original = text.str(), folded = foldLeafOpacity(original);
    ++drawings;
    // Equal text gives an equal picture, so only altered drawings pay for two renderings.
    if (folded == original) continue;
    ++turned;
    // An uneven scale, as a 1920 x 1080 window draws the stage.
    cairo_surface_t* a = rasterise(original, 2.4, 1.8);
    cairo_surface_t* b = rasterise(folded, 2.4, 1.8);
    // ASSERT leaves the test here, since the loops below would read through null pixel pointers.
    ASSERT_TRUE(a && b) << entry.path();
    // Measured on `a` alone. It holds for `b` as long as folding leaves the document's own width
    // and height as they were.
    int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    int stride = cairo_image_surface_get_stride(a), worst = 0;
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    // Goes by bytes, four to a pixel, so alpha and each premultiplied colour are compared
    // separately; rows are stepped by stride because they may be padded. A byte of 128 against 126
    // sets `worst` to 2, which still passes.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * 4; ++x)
        worst = std::max(worst, std::abs(int(pa[y * stride + x]) - int(pb[y * stride + x])));
    // Rounding in the group the original makes may move a channel by a level or two.
    EXPECT_LE(worst, 2) << entry.path() << ": a channel differs by " << worst << " of 255";
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
  }
  EXPECT_GT(drawings, 50) << "the game's drawings were not found below " << art;
  EXPECT_GT(turned, 10) << "the backdrops' translucent dots and stripes should be turned";
}

}  // namespace
}  // namespace plum::render
