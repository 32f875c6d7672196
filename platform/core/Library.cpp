/*
 * Keeps symbols, drawings, recolourings and class setups, builds clips from them, and swaps
 * colours in SVG text. A class setup or symbol recolouring is looked up while a clip is being
 * built, so registering one affects the clips built afterwards. Roots come from create, which also
 * runs their first frame; timeline children come from instantiate, which leaves that frame to its
 * caller. Recoloured drawings are appended to the same deque as the plain ones.
 */
#include "Library.h"

#include <cstdio>

namespace plum {

std::string recoloured(std::string_view svg, const Recolour& recolour) {
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(svg.size());
  size_t i = 0;
  while (i < svg.size()) {
    // One pass over the text, so that a colour swapped in is never swapped again.
    if (svg[i] == '#' && i + 7 <= svg.size()) {
      // "#1a2B3c" gives 0x1A2B3C, whatever the letter case. The first character that is not a hex
      // digit ends the loop, so a short form such as "#fff;" is copied unchanged.
      unsigned value = 0;
      bool colour = true;
      for (size_t k = 1; k <= 6 && colour; ++k) {
        int v = hexValue(svg[i + k]);
        colour = v >= 0;
        value = value * 16 + unsigned(v < 0 ? 0 : v);
      }
      // "#AABBCCDD" or a longer name is not a six-digit colour.
      if (colour && i + 7 < svg.size() && hexValue(svg[i + 7]) >= 0) colour = false;
      if (colour) {
        const Recolour::Swap* swap = nullptr;
        // There is no break, so when two swaps share a source colour the later one wins.
        for (const auto& s : recolour.swaps)
          if (s.from == value) swap = &s;
        if (swap) {
          // A hash, six digits and the terminating null fill the eight bytes exactly; the mask
          // keeps the number to six digits.
          char text[8];
          std::snprintf(text, sizeof text, "#%06X", swap->to & 0xFFFFFFu);
          out += text;
          i += 7;
          continue;
        }
      }
    }
    out += svg[i++];
  }
  return out;
}

void Library::addSymbol(Symbol symbol) {
  // The name is copied first because the same call moves the symbol away. Replacing assigns into
  // the existing map node, so pointers handed out by symbol() stay valid but show the new content.
  std::string name = symbol.name;
  symbols_.insert_or_assign(std::move(name), std::move(symbol));
}

const Symbol* Library::symbol(std::string_view name) const {
  auto it = symbols_.find(name);
  return it == symbols_.end() ? nullptr : &it->second;
}

const Art* Library::addArt(std::string src, Rect bounds) {
  // The number given to a drawing is its position in the deque, counted across plain and
  // recoloured records alike.
  arts_.push_back(Art{int(arts_.size()), std::move(src), bounds});
  return &arts_.back();
}

const Recolour* Library::addRecolour(Recolour recolour) {
  recolours_.push_back(std::move(recolour));
  return &recolours_.back();
}

const Art* Library::recolouredArt(const Art* art, const Recolour* recolour) const {
  if (!art || !recolour) return art;
  auto key = std::make_pair(art, recolour);
  auto it = recolouredArts_.find(key);
  if (it != recolouredArts_.end()) return it->second;
  std::string src = art->src;
  // Here the first matching file wins, unlike the colour swaps.
  for (const auto& f : recolour->files)
    if (f.from == src) {
      src = f.to;
      break;
    }
  arts_.push_back(Art{int(arts_.size()), std::move(src), art->bounds, recolour});
  return recolouredArts_[key] = &arts_.back();
}

void Library::setSymbolRecolour(std::string symbolName, const Recolour* recolour) {
  // Just the pointer is kept, so the recolouring must outlive its entry; a record from addRecolour
  // does.
  if (recolour) symbolRecolours_.insert_or_assign(std::move(symbolName), recolour);
  else symbolRecolours_.erase(symbolName);
}

const Recolour* Library::symbolRecolour(std::string_view symbolName) const {
  auto it = symbolRecolours_.find(symbolName);
  return it == symbolRecolours_.end() ? nullptr : it->second;
}

void Library::registerClass(std::string className, ClassSetup setup) {
  classes_.insert_or_assign(std::move(className), std::move(setup));
}

void Library::setUp(Clip& clip) const {
  if (clip.className().empty()) return;
  auto it = classes_.find(clip.className());
  if (it != classes_.end() && it->second) it->second(clip);
}

std::shared_ptr<Clip> Library::create(std::string_view symbolName, const ClassSetup& extra) {
  const Symbol* s = symbol(symbolName);
  if (!s) return nullptr;
  auto clip = std::make_shared<Clip>(*this, s);
  clip->setRecolour(symbolRecolour(symbolName));
  setUp(*clip);
  if (extra) extra(*clip);
  // Runs last, so that the first frame meets the frame actions and properties set above.
  clip->enterFirstFrame();
  return clip;
}

std::shared_ptr<Clip> Library::instantiate(const Placement& p, const Recolour* recolour) {
  std::shared_ptr<Clip> clip;
  switch (p.kind) {
    case Placement::Kind::Art:
      clip = std::make_shared<Clip>(*this, nullptr, Clip::Kind::Shape);
      clip->initShape(recolouredArt(p.art, recolour));
      break;
    case Placement::Kind::Text:
      clip = std::make_shared<Clip>(*this, nullptr, Clip::Kind::Text);
      clip->initText(p.text, p.textStyle);
      break;
    case Placement::Kind::Child: {
      const Symbol* s = symbol(p.symbol);
      if (!s) return nullptr;
      clip = std::make_shared<Clip>(*this, s);
      const Recolour* own = symbolRecolour(p.symbol);
      clip->setRecolour(own ? own : recolour);
      break;
    }
  }
  // The placement's values go in before the class setup, which can therefore read or override
  // them.
  clip->setName(p.name);
  clip->x = p.x;
  clip->y = p.y;
  clip->scaleX = p.scaleX;
  clip->scaleY = p.scaleY;
  clip->alpha = p.alpha;
  clip->visible = p.visible;
  clip->mouseEnabled = p.mouseEnabled;
  setUp(*clip);
  return clip;
}

}  // namespace plum
