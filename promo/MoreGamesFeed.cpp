#include "MoreGamesFeed.h"

#include <pugixml.hpp>

namespace plum {

std::optional<MoreGamesFeed> parseMoreGamesFeed(const std::string& text) {
  pugi::xml_document doc;
  // pugixml never loads external entities; leaving out parse_doctype keeps a document type out too.
  unsigned options = pugi::parse_default & ~pugi::parse_doctype;
  if (!doc.load_buffer(text.data(), text.size(), options)) return std::nullopt;
  pugi::xml_node root = doc.document_element();
  if (!root) return std::nullopt;
  MoreGamesFeed feed;
  std::string ids = root.child("ids").text().as_string();
  size_t start = 0;
  while (true) {
    size_t comma = ids.find(',', start);
    feed.ids.push_back(ids.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  feed.img = root.child("img").text().as_string();
  return feed;
}

}  // namespace plum
