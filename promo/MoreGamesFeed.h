#pragma once
// The more-games feed: an XML document whose root (of any name) holds `ids`, the store
// identifiers of the four icon tiles separated by ",", and `img`, the sprite sheet's address.

#include <optional>
#include <string>
#include <vector>

namespace plum {

struct MoreGamesFeed {
  std::vector<std::string> ids;  // as written: spaces are kept
  std::string img;
};

/// The feed's two fields, or nullopt when the text is not well-formed XML. The reader expands no
/// entities beyond XML's five and character references, and reads no document type.
std::optional<MoreGamesFeed> parseMoreGamesFeed(const std::string& text);

}  // namespace plum
