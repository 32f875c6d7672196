#pragma once
// A drawing's `opacity` on a lone shape costs librsvg an offscreen group the size of the drawing
// for that one shape: a backdrop with a hundred translucent dots took a hundred such groups, most
// of its rasterising time. For a shape that is only filled (no stroke of its own or from an
// enclosing group), `opacity` and `fill-opacity` give the same pixels; for one that is only
// stroked (its fill "none"), `opacity` and `stroke-opacity` do. So the drawing is read with the
// one turned into the other. Anything this cannot be sure of is left as it is.

#include <string>
#include <string_view>

namespace plum::render {

/// `svg` with `opacity` turned, on every self-closing circle, ellipse, rect, path, polygon or
/// polyline:
/// - into `fill-opacity` where the shape has no stroke, style, filter, mask, clip path or fill
///   opacity of its own and lies in no element that sets a stroke or a style;
/// - into `stroke-opacity` where the shape's fill is "none", it has a stroke of its own, no
///   style, filter, mask, clip path, markers or stroke opacity, and lies in no element that sets
///   a stroke opacity or a style.
/// A document with a style sheet, markers or `use` references is returned unchanged.
std::string foldLeafOpacity(std::string_view svg);

}  // namespace plum::render
