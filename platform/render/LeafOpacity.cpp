#include "LeafOpacity.h"

#include <array>
#include <cctype>
#include <vector>

namespace plum::render {

namespace {

constexpr std::array kLeaves{"circle", "ellipse", "rect", "path", "polygon", "polyline"};
// Attributes of a shape that make `opacity` differ from `fill-opacity`, or that this does not
// look into.
constexpr std::array kFillBlockers{"stroke", "style", "filter", "mask", "clip-path", "fill-opacity"};
// The same for `stroke-opacity` on a shape that is only stroked (its fill "none").
constexpr std::array kStrokeBlockers{"style", "filter", "mask", "clip-path", "stroke-opacity",
                                     "marker-start", "marker-mid", "marker-end"};

// The value of attribute `name` in a tag's attribute text, or npos when it has none; `value`
// gets the text between the quotes.
size_t findAttr(std::string_view attrs, std::string_view name, std::string_view* value = nullptr) {
  for (size_t at = attrs.find(name); at != std::string_view::npos; at = attrs.find(name, at + 1)) {
    bool startsWord = at > 0 && std::isspace(static_cast<unsigned char>(attrs[at - 1]));
    size_t eq = at + name.size();
    if (!startsWord || eq + 1 >= attrs.size() || attrs[eq] != '=' || (attrs[eq + 1] != '"' && attrs[eq + 1] != '\''))
      continue;
    size_t end = attrs.find(attrs[eq + 1], eq + 2);
    if (end == std::string_view::npos) return std::string_view::npos;
    if (value) *value = attrs.substr(eq + 2, end - eq - 2);
    return at;
  }
  return std::string_view::npos;
}

bool hasAny(std::string_view attrs, const auto& names) {
  for (const char* n : names)
    if (findAttr(attrs, n) != std::string_view::npos) return true;
  return false;
}

// What an open element hands down to the shapes it holds.
struct Inherited {
  bool stroke = false;         // a stroke or a style: a shape inside may be stroked
  bool strokeOpacity = false;  // a stroke opacity or a style, which a shape's own would replace
};

Inherited handedDown(Inherited outer, std::string_view attrs) {
  std::string_view stroke;
  const bool styled = findAttr(attrs, "style") != std::string_view::npos;
  if ((findAttr(attrs, "stroke", &stroke) != std::string_view::npos && stroke != "none") || styled)
    outer.stroke = true;
  if (findAttr(attrs, "stroke-opacity") != std::string_view::npos || styled) outer.strokeOpacity = true;
  return outer;
}

// Which paint a lone shape's `opacity` may move to: "fill-", "stroke-" or none.
const char* foldedInto(std::string_view attrs, Inherited outer) {
  if (!outer.stroke && !hasAny(attrs, kFillBlockers)) return "fill-";
  // Only stroked: cairo strokes a path as one shape, overlaps and all, so the stroke's own
  // opacity gives what the group would.
  std::string_view fill, stroke;
  if (findAttr(attrs, "fill", &fill) == std::string_view::npos || fill != "none") return nullptr;
  if (findAttr(attrs, "stroke", &stroke) == std::string_view::npos || stroke == "none") return nullptr;
  if (outer.strokeOpacity || hasAny(attrs, kStrokeBlockers)) return nullptr;
  return "stroke-";
}

}  // namespace

std::string foldLeafOpacity(std::string_view svg) {
  for (std::string_view unsure : {"<style", "marker", "<use"})
    if (svg.find(unsure) != std::string_view::npos) return std::string(svg);
  std::string out;
  out.reserve(svg.size());
  std::vector<Inherited> open;  // per open element: what it and those around it hand down
  size_t copied = 0;
  for (size_t lt = svg.find('<'); lt != std::string_view::npos; lt = svg.find('<', lt + 1)) {
    if (svg.compare(lt, 4, "<!--") == 0) {
      lt = svg.find("-->", lt);
      if (lt == std::string_view::npos) break;
      continue;
    }
    size_t gt = svg.find('>', lt);
    if (gt == std::string_view::npos) break;
    std::string_view tag = svg.substr(lt + 1, gt - lt - 1);
    if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
    if (tag[0] == '/') {
      if (!open.empty()) open.pop_back();
      continue;
    }
    size_t nameEnd = 0;
    while (nameEnd < tag.size() && !std::isspace(static_cast<unsigned char>(tag[nameEnd])) && tag[nameEnd] != '/')
      ++nameEnd;
    std::string_view name = tag.substr(0, nameEnd), attrs = tag.substr(nameEnd);
    bool selfClosing = tag.back() == '/';
    const Inherited outer = open.empty() ? Inherited{} : open.back();
    if (!selfClosing) {
      open.push_back(handedDown(outer, attrs));
      continue;
    }
    bool leaf = false;
    for (const char* l : kLeaves) leaf = leaf || name == l;
    if (!leaf) continue;
    size_t opacity = findAttr(attrs, "opacity");
    if (opacity == std::string_view::npos) continue;
    const char* paint = foldedInto(attrs, outer);
    if (!paint) continue;
    size_t at = lt + 1 + nameEnd + opacity;
    out.append(svg.substr(copied, at - copied));
    out.append(paint);
    copied = at;
  }
  out.append(svg.substr(copied));
  return out;
}

}  // namespace plum::render
