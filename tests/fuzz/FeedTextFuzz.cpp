// The settings feeds' reader on any text: it splits, reads keyed fields and counts characters
// without going past the text, and takes a text as a feed only when it looks like one.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "promo/FeedText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace plum;
  std::string_view text(reinterpret_cast<const char*>(data), size);

  auto fields = splitFeed(text);
  size_t bars = 0;
  for (char c : text) bars += c == '|';
  FUZZ_CHECK(fields.size() == bars + 1);
  FUZZ_CHECK(characterCount(text) <= size);
  for (const auto& f : fields) {
    auto v = keyedValue(f, "small_id=");
    FUZZ_CHECK(!v || v->size() < f.size());
  }

  if (auto start = readStartFeed(text)) {
    FUZZ_CHECK(fields.size() >= 9);
    FUZZ_CHECK(characterCount(fields[0]) < 12);
    FUZZ_CHECK(start->parents == fields[0]);
  }
  if (readEndFeed(text)) {
    FUZZ_CHECK(fields.size() >= 4);
    FUZZ_CHECK(text.rfind("small_id=", 0) == 0);
  }
  return 0;
}
