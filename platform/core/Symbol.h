#pragma once
// Clip templates as the content files describe them: numbered frames, labels, stops, and the
// placements (drawings, child clips, text fields) that each frame holds. A Symbol is immutable
// once the library is loaded; every clip of the game is an instance of one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Geometry.h"

namespace plum {

/// Colours of a drawing's file drawn as others: each "#RRGGBB" written in the file as `from`
/// (in either case) is drawn as `to`. A client's own skin, hair and eyes on the figure's drawings.
/// A drawing may also be drawn from another file (a client's own face): `files` names such pairs,
/// the file as the symbols name it and the one drawn instead, which covers the same viewBox (it
/// is placed by the first file's bounds) and takes the same colour swaps.
struct Recolour {
  struct Swap {
    unsigned from, to;  // 0xRRGGBB
  };
  struct File {
    std::string from, to;  // paths relative to the art folder
  };
  std::string name;  // tells one recolouring from another where a text must name it
  std::vector<Swap> swaps;
  std::vector<File> files;
};

/// The text of a drawing's file with `recolour`'s colours swapped (each colour swapped once,
/// never swapped again by a later swap).
std::string recoloured(std::string_view svg, const Recolour& recolour);

/// A vector drawing: its source file (relative to the art folder) and the rectangle it covers in
/// the coordinates of the symbol that places it. A recoloured drawing is a record of its own (the
/// rasters of one client are never those of another), drawn from the same file or from the file
/// its recolouring draws instead.
struct Art {
  int id = 0;
  std::string src;
  Rect bounds;
  const Recolour* recolour = nullptr;  // null: the file's own colours
};

/// Values that a motion key sets; unset fields keep the placement's own.
struct MotionKey {
  int frame = 1;
  std::optional<double> x, y, scaleX, scaleY, alpha;
};

struct TextStyle {
  double size = 24;
  unsigned color = 0x3D1F47;  // 0xRRGGBB
  enum class Align { Left, Centre, Right } align = Align::Left;
  bool bold = true;
  double width = 200;  // wrap width in the clip's units
  bool shrink = false;  // one line, set smaller than `size` where needed so that it fits `width`
};

/// One entry of a symbol's display list, present on frames first..last.
struct Placement {
  enum class Kind { Art, Child, Text } kind = Kind::Child;
  int first = 1;
  int last = 1;
  std::string symbol;  // Kind::Child
  const Art* art = nullptr;  // Kind::Art
  std::string name;    // instance name ("" for none)
  std::string text;    // Kind::Text: initial text
  TextStyle textStyle;
  double x = 0, y = 0, scaleX = 1, scaleY = 1, alpha = 1;
  bool visible = true;
  bool mouseEnabled = true;
  /// Kind::Child: the child shows its holder's frame each time the holder enters a frame, before
  /// the holder's frame action (a layer drawn in step with it, such as the dyeable hair).
  bool follow = false;
  std::vector<MotionKey> keys;  // sorted by frame

  bool spans(int frame) const { return frame >= first && frame <= last; }
};

/// A placed clip's position, scale and alpha.
struct Placed {
  double x = 0, y = 0, scaleX = 1, scaleY = 1, alpha = 1;
};

/// `at` as the placement's motion keys set it on `frame`: between two keys the values mix
/// linearly, before the first key its values hold and after the last the last one's; a value no
/// key sets keeps `at`'s. Without keys, `at` itself.
inline Placed movedByKeys(const Placement& p, int frame, Placed at) {
  const auto& keys = p.keys;
  if (keys.empty()) return at;
  const MotionKey* before = &keys.front();
  const MotionKey* after = &keys.front();
  for (const auto& k : keys) {
    if (k.frame <= frame) before = &k;
    if (k.frame >= frame) {
      after = &k;
      break;
    }
    after = &k;
  }
  double t = after->frame == before->frame ? 0 : double(frame - before->frame) / (after->frame - before->frame);
  auto mix = [t](const std::optional<double>& a, const std::optional<double>& b, double& out) {
    if (a && b) out = *a + (*b - *a) * t;
    else if (a) out = *a;
    else if (b) out = *b;
  };
  mix(before->x, after->x, at.x);
  mix(before->y, after->y, at.y);
  mix(before->scaleX, after->scaleX, at.scaleX);
  mix(before->scaleY, after->scaleY, at.scaleY);
  mix(before->alpha, after->alpha, at.alpha);
  return at;
}

struct Symbol {
  std::string name;
  std::string className;  // behaviour class attached when an instance is created; may be empty
  std::string file;       // the symbol file that defines it, for load reports; may be empty
  int frames = 1;
  std::vector<std::pair<std::string, int>> labels;
  std::vector<bool> stops;  // index = frame; size frames + 1
  std::vector<Placement> placements;  // depth order, bottom first
  /// Named places in the display list where other files' <fill> elements insert placements:
  /// (name, index of the placement the fill goes before).
  std::vector<std::pair<std::string, size_t>> slots;

  /// The frame carrying `label`, or 0.
  int frameOf(const std::string& label) const {
    for (auto& [name, frame] : labels)
      if (name == label) return frame;
    return 0;
  }
  bool stopsOn(int frame) const { return frame > 0 && frame < int(stops.size()) && stops[frame]; }
};

}  // namespace plum
