// The more-games reader on any text: well-formed XML or not, it ends with the two fields or with
// nothing, and expands no entity it should not.

#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "promo/MoreGamesFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (auto feed = plum::parseMoreGamesFeed(text)) {
    // Nothing the reader gives can be longer than the document it came from.
    size_t total = feed->img.size();
    for (const auto& id : feed->ids) total += id.size();
    FUZZ_CHECK(total <= size);
  }
  return 0;
}
