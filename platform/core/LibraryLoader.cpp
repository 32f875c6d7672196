/*
 * Turns symbol XML into library entries in two passes. The first registers each file's symbols,
 * finding the size of their drawings in the viewBox index or in the SVG itself, and queues fills
 * as text. The second parses each queued fill with the same placement code and splices the result
 * into its target symbol, which is then stored again. Loading a whole folder ends with a check
 * that child names are known. Problems are added to one shared report, and loading goes on with
 * whatever is left.
 */
#include "LibraryLoader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace plum {

namespace fs = std::filesystem;

Rect svgViewBox(const fs::path& svgFile) {
  pugi::xml_document doc;
  if (!doc.load_file(svgFile.c_str(), pugi::parse_default & ~pugi::parse_escapes)) return {};
  auto box = doc.document_element().attribute("viewBox");
  Rect r;
  std::string text = box.as_string();
  // Both "0 0 40 20" and "0,0,40,20" are valid viewBoxes; with the commas blanked, one stream read
  // handles either.
  std::replace(text.begin(), text.end(), ',', ' ');
  std::istringstream in(text);
  // A missing attribute reads as empty text, so it fails here too and gives the empty rectangle.
  if (!(in >> r.x >> r.y >> r.width >> r.height)) return {};
  return r;
}

namespace {

// The drawings' viewBoxes by path, from the art folder's kViewBoxIndex when it has one.
using ViewBoxes = std::map<std::string, Rect, std::less<>>;

// Lines of "x y width height path"; a line that does not read so is passed over, and its
// drawing's viewBox is read from the drawing's own file.
ViewBoxes readViewBoxIndex(const fs::path& file) {
  ViewBoxes boxes;
  std::FILE* fp = std::fopen(file.c_str(), "rb");
  // Without an index the map stays empty, and each drawing's size comes from its own file.
  if (!fp) return boxes;
  std::string text;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;) text.append(buf, n);
  std::fclose(fp);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // A last line without a newline still counts; `at` then passes the end of the text and stops
    // the loop.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const char* p = line.c_str();
    double v[4];
    bool ok = true;
    for (double& x : v) {
      char* next = nullptr;
      x = std::strtod(p, &next);
      // Each number must end at a space, the fourth included. A failed number leaves `next` at
      // `p`, so the remaining turns are harmless and `ok` stays false.
      ok = ok && next != p && *next == ' ' && std::isfinite(x);
      p = next;
    }
    // `p` rests on the space after the fourth number, so the path is the rest of the line and may
    // itself contain spaces: "0 0 40 20 ui/a b.svg" is stored under "ui/a b.svg".
    if (ok && p[1]) boxes[p + 1] = Rect{v[0], v[1], v[2], v[3]};
  }
  return boxes;
}

// A fill waiting for its target. `xml` is the whole element printed back to text, and `file` is
// kept so that errors found later still name the file it came from.
struct PendingFill {
  std::string file, symbol, slot, xml;
};

// "N" or "A-B"; an absent attribute spans the whole symbol.
bool parseSpan(const char* text, int frames, int& first, int& last) {
  if (!text || !*text) {
    first = 1;
    last = frames;
    return true;
  }
  int a = 0, b = 0;
  char dash = 0;
  // The count tells the forms apart: "5" gives 1 and means 5 to 5, "3-8" gives 3, and "3-" gives 2
  // and is refused. The outputs are written only once the span has passed every check.
  int n = std::sscanf(text, "%d %c %d", &a, &dash, &b);
  if (n == 1) b = a;
  else if (n != 3 || dash != '-') return false;
  if (a < 1 || b < a || b > frames) return false;
  first = a;
  last = b;
  return true;
}

unsigned parseColour(const char* text, unsigned fallback) {
  if (!text || text[0] != '#') return fallback;
  unsigned v = 0;
  return std::sscanf(text + 1, "%x", &v) == 1 ? v : fallback;
}

// Keeps an attribute that is absent distinct from one written as 0, so a key can leave a property
// unset.
std::optional<double> optionalNumber(const pugi::xml_node& n, const char* name) {
  auto a = n.attribute(name);
  if (!a) return std::nullopt;
  return a.as_double();
}

// Reads the elements of one file. It holds references, so the library, folder and report must
// outlive it. `fills` may be null as long as fill() is not called, and `index` may be null when
// there is no list of viewBoxes.
struct Loader {
  Library& library;
  const fs::path& artDir;
  LoadReport& report;
  std::string file;
  std::map<std::string, const Art*> arts;
  std::vector<PendingFill>* fills;
  const ViewBoxes* index = nullptr;

  void error(const std::string& symbol, const std::string& what) {
    report.errors.push_back(file + ": " + symbol + ": " + what);
  }

  const Art* art(const std::string& src) {
    auto it = arts.find(src);
    if (it != arts.end()) return it->second;
    // `arts` starts empty for each loader, so a drawing registered by an earlier file is looked
    // for in the library before a second record is made.
    for (auto& a : library.arts())
      if (a.src == src) return arts[src] = &a;
    auto listed = index ? index->find(src) : ViewBoxes::const_iterator{};
    // The default iterator is never compared: the test of `index` comes first and short-circuits.
    Rect box = index && listed != index->end() ? listed->second : svgViewBox(artDir / src);
    // A failure is not remembered, so each placement of a missing drawing is reported.
    if (box.empty()) return nullptr;
    return arts[src] = library.addArt(src, box);
  }

  // Appends one placement to `s`, whose name and frame count must already be set, since the
  // messages and the span check use them. Every error returns before the push at the end, so a
  // faulty element leaves nothing behind.
  void placement(Symbol& s, const pugi::xml_node& n) {
    Placement p;
    std::string tag = n.name();
    if (tag == "art") p.kind = Placement::Kind::Art;
    else if (tag == "child") p.kind = Placement::Kind::Child;
    else if (tag == "text") p.kind = Placement::Kind::Text;
    else return error(s.name, "unknown element <" + tag + ">");
    if (!parseSpan(n.attribute("frames").as_string(nullptr), s.frames, p.first, p.last))
      return error(s.name, "bad frames \"" + std::string(n.attribute("frames").as_string()) + "\"");
    p.name = n.attribute("name").as_string();
    p.x = n.attribute("x").as_double(0);
    p.y = n.attribute("y").as_double(0);
    p.scaleX = n.attribute("scaleX").as_double(1);
    p.scaleY = n.attribute("scaleY").as_double(1);
    p.alpha = n.attribute("alpha").as_double(1);
    p.visible = n.attribute("visible").as_bool(true);
    p.mouseEnabled = n.attribute("mouseEnabled").as_bool(true);
    p.follow = n.attribute("follow").as_bool(false);
    if (p.kind == Placement::Kind::Art) {
      std::string src = n.attribute("src").as_string();
      p.art = art(src);
      if (!p.art) return error(s.name, "drawing \"" + src + "\" is missing or has no viewBox");
    } else if (p.kind == Placement::Kind::Child) {
      p.symbol = n.attribute("symbol").as_string();
      if (p.symbol.empty()) return error(s.name, "child without a symbol");
    } else {
      p.text = n.text().as_string();
      p.textStyle.size = n.attribute("size").as_double(24);
      p.textStyle.width = n.attribute("width").as_double(200);
      p.textStyle.color = parseColour(n.attribute("color").as_string(nullptr), 0x3D1F47);
      p.textStyle.bold = n.attribute("bold").as_bool(true);
      p.textStyle.shrink = n.attribute("shrink").as_bool(false);
      std::string align = n.attribute("align").as_string("left");
      p.textStyle.align = align == "center" || align == "centre" ? TextStyle::Align::Centre
                          : align == "right"                     ? TextStyle::Align::Right
                                                                 : TextStyle::Align::Left;
    }
    for (auto k : n.children("key")) {
      MotionKey key;
      // A key without a frame belongs to the placement's first frame.
      key.frame = k.attribute("frame").as_int(p.first);
      key.x = optionalNumber(k, "x");
      key.y = optionalNumber(k, "y");
      key.scaleX = optionalNumber(k, "scaleX");
      key.scaleY = optionalNumber(k, "scaleY");
      key.alpha = optionalNumber(k, "alpha");
      p.keys.push_back(key);
    }
    // Keys end up in ascending frame order, however the file lists them.
    std::sort(p.keys.begin(), p.keys.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    s.placements.push_back(std::move(p));
  }

  void symbol(const pugi::xml_node& n) {
    Symbol s;
    s.name = n.attribute("name").as_string();
    s.className = n.attribute("class").as_string();
    s.frames = n.attribute("frames").as_int(1);
    if (s.name.empty()) return error("?", "symbol without a name");
    // A second definition would silently replace the first, and an instance in one station would
    // show another station's art; the first one stays and the second is refused.
    if (const Symbol* earlier = library.symbol(s.name))
      return error(s.name, "defined twice, in " + (earlier->file.empty() ? "code" : earlier->file) +
                               " and in " + file + "; the one in " + file + " is left out");
    s.file = file;
    if (s.frames < 1) return error(s.name, "frames must be at least 1");
    // Frames count from 1, so one extra entry lets a frame number index the list directly; entry 0
    // stays false.
    s.stops.assign(size_t(s.frames) + 1, false);
    for (auto c : n.children()) {
      std::string tag = c.name();
      if (tag == "label") {
        // A missing frame reads as 0 and so fails the range check. The bad label is dropped but
        // the symbol is kept.
        int f = c.attribute("frame").as_int(0);
        if (f < 1 || f > s.frames) error(s.name, "label outside the frames");
        else s.labels.emplace_back(c.attribute("name").as_string(), f);
      } else if (tag == "stop") {
        int f = c.attribute("frame").as_int(0);
        if (f < 1 || f > s.frames) error(s.name, "stop outside the frames");
        else s.stops[size_t(f)] = true;
      } else if (tag == "slot") {
        // A slot is the number of placements accepted before it: after two drawings it is 2, and a
        // fill goes in at that index.
        s.slots.emplace_back(c.attribute("name").as_string(), s.placements.size());
      } else if (c.type() == pugi::node_element) {
        placement(s, c);
      }
    }
    library.addSymbol(std::move(s));
  }

  // A fill's placements are read against the target symbol's frame count, which may be in a file
  // read later, so they wait as text until every file is in.
  void fill(const pugi::xml_node& n) {
    PendingFill f;
    f.file = file;
    f.symbol = n.attribute("symbol").as_string();
    f.slot = n.attribute("slot").as_string();
    std::ostringstream text;
    n.print(text);
    f.xml = text.str();
    fills->push_back(std::move(f));
  }
};

void applyFill(Library& library, const fs::path& artDir, LoadReport& report, const PendingFill& f,
               const ViewBoxes* index = nullptr) {
  const Symbol* target = library.symbol(f.symbol);
  // The target may come from a different file than the fill, so this can only be judged once the
  // symbols are registered.
  if (!target) return report.errors.push_back(f.file + ": fills unknown symbol \"" + f.symbol + "\"");
  auto slot = std::find_if(target->slots.begin(), target->slots.end(), [&](auto& s) { return s.first == f.slot; });
  if (slot == target->slots.end())
    return report.errors.push_back(f.file + ": " + f.symbol + " has no slot \"" + f.slot + "\"");
  // Read the fill's placements as if they were the target's own, then splice them in at the slot.
  Symbol staged;
  // The placement code needs these two: the frame count bounds the spans, and the name appears in
  // errors.
  staged.name = target->name;
  staged.frames = target->frames;
  pugi::xml_document doc;
  doc.load_string(f.xml.c_str());
  Loader loader{library, artDir, report, f.file, {}, nullptr, index};
  for (auto c : doc.document_element().children())
    if (c.type() == pugi::node_element) loader.placement(staged, c);
  // The changes go into a copy. `target` and `slot` still refer to the library's own symbol, so
  // they stay usable until the copy is stored at the end.
  Symbol updated = *target;
  size_t at = slot->second;
  updated.placements.insert(updated.placements.begin() + long(at), staged.placements.begin(), staged.placements.end());
  // Slots from this one on (in the order they were written) move up past the new placements, so a
  // later fill of the same slot lands above this one; slots written before it at the same place stay.
  size_t mine = size_t(slot - target->slots.begin());
  // With slots A at 2, B at 2 and C at 5, three placements filling B leave A at 2 and move B to 5
  // and C to 8.
  for (size_t i = 0; i < updated.slots.size(); ++i) {
    auto& [name, index] = updated.slots[i];
    if (index > at || (index == at && i >= mine)) index += staged.placements.size();
  }
  library.addSymbol(std::move(updated));
}

}  // namespace

namespace {
void loadText(Library& library, const std::string& xml, const std::string& fileName, const fs::path& artDir,
              LoadReport& report, std::vector<PendingFill>& fills, const ViewBoxes* index = nullptr) {
  pugi::xml_document doc;
  auto parsed = doc.load_string(xml.c_str());
  // A file that does not parse adds one error and contributes no symbols or fills.
  if (!parsed) {
    report.errors.push_back(fileName + ": " + parsed.description());
    return;
  }
  Loader loader{library, artDir, report, fileName, {}, &fills, index};
  for (auto s : doc.document_element().children("symbol")) loader.symbol(s);
  for (auto f : doc.document_element().children("fill")) loader.fill(f);
}
}  // namespace

void loadSymbolsFromText(Library& library, const std::string& xml, const std::string& fileName,
                         const fs::path& artDir, LoadReport& report) {
  std::vector<PendingFill> fills;
  loadText(library, xml, fileName, artDir, report, fills);
  // Fills are applied at once, so their targets must be in this text or already in the library.
  for (auto& f : fills) applyFill(library, artDir, report, f);
}

LoadReport loadLibrary(Library& library, const fs::path& libraryDir, const fs::path& artDir) {
  LoadReport report;
  std::vector<PendingFill> fills;
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(libraryDir, ec))
    if (e.path().extension() == ".xml") files.push_back(e.path());
  if (ec) report.errors.push_back(libraryDir.string() + ": " + ec.message());
  // Directory order is unspecified. Sorting makes it predictable which of two definitions is kept
  // and in which order fills are queued.
  std::sort(files.begin(), files.end());
  const ViewBoxes index = readViewBoxIndex(artDir / kViewBoxIndex);
  for (auto& f : files) {
    pugi::xml_document doc;
    std::FILE* fp = std::fopen(f.c_str(), "rb");
    if (!fp) {
      report.errors.push_back(f.string() + ": cannot be read");
      continue;
    }
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
    std::fclose(fp);
    loadText(library, text, f.filename().string(), artDir, report, fills, &index);
  }
  // The queue runs in file order, then document order, so two fills of one slot stack in that
  // order.
  for (auto& f : fills) applyFill(library, artDir, report, f, &index);
  // Every child must name a known symbol; report each missing one once.
  std::set<std::string> missing;
  // Done after the fills, since they can place children too. The walk covers the whole library,
  // including symbols added before this load, and the symbols concerned are kept.
  for (const auto& [name, symbol] : library.symbols())
    for (const auto& p : symbol.placements)
      if (p.kind == Placement::Kind::Child && !library.symbol(p.symbol) && missing.insert(p.symbol).second)
        report.errors.push_back(name + ": places unknown symbol \"" + p.symbol + "\"");
  return report;
}

}  // namespace plum
