#include "LeafOpacity.h"

#include <array>
#include <cctype>
#include <vector>

namespace plum::render {

namespace {

constexpr std::array kLeaves{"circle", "ellipse", "rect", "path", "polygon", "polyline"};
// Attributes of a shape that make `opacity` differ from `fill-opacity`, or that this does not
// look into.
constexpr std::array kBlockers{"stroke", "style", "filter", "mask", "clip-path", "fill-opacity"};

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

// Whether an element with these attributes hands a stroke or a style down to what it holds.
bool passesStrokeDown(std::string_view attrs) {
  std::string_view stroke;
  if (findAttr(attrs, "stroke", &stroke) != std::string_view::npos && stroke != "none") return true;
  return findAttr(attrs, "style") != std::string_view::npos;
}

}  // namespace

std::string foldLeafOpacity(std::string_view svg) {
  for (std::string_view unsure : {"<style", "marker", "<use"})
    if (svg.find(unsure) != std::string_view::npos) return std::string(svg);
  std::string out;
  out.reserve(svg.size());
  std::vector<bool> stroked;  // per open element: it or one around it sets a stroke or style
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
      if (!stroked.empty()) stroked.pop_back();
      continue;
    }
    size_t nameEnd = 0;
    while (nameEnd < tag.size() && !std::isspace(static_cast<unsigned char>(tag[nameEnd])) && tag[nameEnd] != '/')
      ++nameEnd;
    std::string_view name = tag.substr(0, nameEnd), attrs = tag.substr(nameEnd);
    bool selfClosing = tag.back() == '/';
    bool inStroke = !stroked.empty() && stroked.back();
    if (!selfClosing) {
      stroked.push_back(inStroke || passesStrokeDown(attrs));
      continue;
    }
    bool leaf = false;
    for (const char* l : kLeaves) leaf = leaf || name == l;
    if (!leaf || inStroke) continue;
    size_t opacity = findAttr(attrs, "opacity");
    if (opacity == std::string_view::npos) continue;
    bool blocked = false;
    for (const char* b : kBlockers) blocked = blocked || findAttr(attrs, b) != std::string_view::npos;
    if (blocked) continue;
    size_t at = lt + 1 + nameEnd + opacity;
    out.append(svg.substr(copied, at - copied));
    out.append("fill-");
    copied = at;
  }
  out.append(svg.substr(copied));
  return out;
}

}  // namespace plum::render
