/*
 * Keeps symbols, drawings and class setups by name and builds clips from them. A root from
 * create() enters its first frame here, while a child from instantiate() is returned before that
 * step.
 */
#include "Library.h"

namespace plum {

void Library::addSymbol(Symbol symbol) {
  // The name is copied out first because the same call moves the symbol away.
  std::string name = symbol.name;
  // Replacing assigns into the existing map node, so pointers to the symbol stay valid but see the
  // new content.
  symbols_.insert_or_assign(std::move(name), std::move(symbol));
}

const Symbol* Library::symbol(std::string_view name) const {
  auto it = symbols_.find(name);
  return it == symbols_.end() ? nullptr : &it->second;
}

const Art* Library::addArt(std::string src, Rect bounds) {
  // The id is the record's index in arts_, as records are only ever appended.
  arts_.push_back(Art{int(arts_.size()), std::move(src), bounds});
  return &arts_.back();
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
  setUp(*clip);
  if (extra) extra(*clip);
  clip->enterFirstFrame();
  return clip;
}

std::shared_ptr<Clip> Library::instantiate(const Placement& p) {
  std::shared_ptr<Clip> clip;
  switch (p.kind) {
    case Placement::Kind::Art:
      clip = std::make_shared<Clip>(*this, nullptr, Clip::Kind::Shape);
      clip->initShape(p.art);
      break;
    case Placement::Kind::Text:
      clip = std::make_shared<Clip>(*this, nullptr, Clip::Kind::Text);
      clip->initText(p.text, p.textStyle);
      break;
    case Placement::Kind::Child: {
      const Symbol* s = symbol(p.symbol);
      if (!s) return nullptr;
      clip = std::make_shared<Clip>(*this, s);
      break;
    }
  }
  clip->setName(p.name);
  clip->x = p.x;
  clip->y = p.y;
  clip->scaleX = p.scaleX;
  clip->scaleY = p.scaleY;
  clip->alpha = p.alpha;
  clip->visible = p.visible;
  clip->mouseEnabled = p.mouseEnabled;
  // Class setup runs after the placement's values are written, so it sees them and can override
  // them.
  setUp(*clip);
  return clip;
}

}  // namespace plum
