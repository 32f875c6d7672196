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
  const std::map<std::string, Symbol, std::less<>>& symbols() const { return symbols_; }

  /// Attaches `setup` to every instance of symbols whose class is `className`; replaces an
  /// earlier registration of the class.
  void registerClass(std::string className, ClassSetup setup);

  /// Builds an instance of the symbol: its class setup, then `extra`, then its first frame.
  /// Returns null for an unknown symbol.
  std::shared_ptr<Clip> create(std::string_view symbolName, const ClassSetup& extra = {});

  /// Builds the clip for one placement of `owner`'s symbol, named and placed as written, without
  /// entering its first frame (the parent attaches it first).
  std::shared_ptr<Clip> instantiate(const Placement& placement);
  /// Runs the class setup of `clip`'s symbol, if any.
  void setUp(Clip& clip) const;

 private:
  std::map<std::string, Symbol, std::less<>> symbols_;
  std::map<std::string, ClassSetup, std::less<>> classes_;
  std::deque<Art> arts_;  // deque: records keep their address
};

}  // namespace plum
