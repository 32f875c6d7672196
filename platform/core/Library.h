#pragma once
// The symbols and drawings of the game's content, and the behaviour classes that game code
// attaches to them. The library builds every clip: roots by symbol name, children as their
// parents' timelines place them.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Clip.h"
#include "Symbol.h"

namespace plum {

class Library {
 public:
  /// Sets a new instance's frame actions and starting properties, before its first frame runs.
  using ClassSetup = std::function<void(Clip&)>;

  /// Adds a symbol; a later one of the same name replaces it.
  void addSymbol(Symbol symbol);
  const Symbol* symbol(std::string_view name) const;
  /// Registers a drawing and returns the library's stable record of it.
  const Art* addArt(std::string src, Rect bounds);
  const std::deque<Art>& arts() const { return arts_; }

  /// Keeps a recolouring and returns the library's stable record of it.
  const Recolour* addRecolour(Recolour recolour);
  /// The record of `art` drawn with `recolour` (made on first use, then the same record): its
  /// file, or the one `recolour` draws instead, with its colours swapped; `art` itself when
  /// `recolour` is null.
  const Art* recolouredArt(const Art* art, const Recolour* recolour) const;
  /// Instances of `symbolName` made from now on draw with `recolour`, and so does everything their
  /// timelines place (null: their files' own colours). Instances already made keep theirs.
  void setSymbolRecolour(std::string symbolName, const Recolour* recolour);
  /// The recolouring that new instances of `symbolName` take of their own; null for none.
  const Recolour* symbolRecolour(std::string_view symbolName) const;
  const std::map<std::string, Symbol, std::less<>>& symbols() const { return symbols_; }

  /// Attaches `setup` to every instance of symbols whose class is `className`; replaces an
  /// earlier registration of the class.
  void registerClass(std::string className, ClassSetup setup);

  /// Builds an instance of the symbol: its class setup, then `extra`, then its first frame.
  /// Returns null for an unknown symbol.
  std::shared_ptr<Clip> create(std::string_view symbolName, const ClassSetup& extra = {});

  /// Builds the clip for one placement of `owner`'s symbol, named and placed as written, without
  /// entering its first frame (the parent attaches it first).
  /// `recolour` is the owner's: the clip draws with it unless its symbol has one of its own.
  std::shared_ptr<Clip> instantiate(const Placement& placement, const Recolour* recolour = nullptr);
  /// Runs the class setup of `clip`'s symbol, if any.
  void setUp(Clip& clip) const;

 private:
  std::map<std::string, Symbol, std::less<>> symbols_;
  std::map<std::string, ClassSetup, std::less<>> classes_;
  // Recoloured drawings are made when first asked for, also by a const walk of the library.
  mutable std::deque<Art> arts_;  // deque: records keep their address
  std::deque<Recolour> recolours_;
  mutable std::map<std::pair<const Art*, const Recolour*>, const Art*> recolouredArts_;
  std::map<std::string, const Recolour*, std::less<>> symbolRecolours_;
};

}  // namespace plum
