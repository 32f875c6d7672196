/*
 * Reads the two bar-separated feeds into records. Each reader first checks the shape of the text
 * and gives nullopt if it fails; then it splits the text and takes the fields by position, so
 * their order matters. A field lacking its key leaves only that value unset.
 */
#include "FeedText.h"

namespace plum {

namespace {

constexpr size_t kStartFields = 9;
constexpr size_t kEndFields = 4;
constexpr size_t kLongestFirstField = 11;  // "parents=off"
constexpr std::string_view kEndFeedStart = "small_id=";

}  // namespace

// Empty fields are kept so that positions hold: "a||b" gives "a", "" and "b", and an empty text
// gives one empty field.
std::vector<std::string> splitFeed(std::string_view text) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (;;) {
    size_t bar = text.find('|', from);
    fields.emplace_back(text.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
    if (bar == std::string_view::npos) return fields;
    from = bar + 1;
  }
}

// Takes what lies between the key and its next occurrence or the end: "load=5load=7" gives "5". A
// key with nothing after it gives an empty string, not nullopt.
std::optional<std::string> keyedValue(std::string_view field, std::string_view key) {
  size_t at = key.empty() ? std::string_view::npos : field.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  size_t from = at + key.size();
  size_t again = field.find(key, from);
  return std::string(field.substr(from, again == std::string_view::npos ? std::string_view::npos : again - from));
}

size_t characterCount(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;  // every byte but a continuation byte starts a character
  return n;
}

std::optional<StartFeed> readStartFeed(std::string_view text) {
  std::vector<std::string> f = splitFeed(text);
  // The count is tested first so that f[0] to f[8] exist; further fields are ignored.
  if (f.size() < kStartFields || characterCount(f[0]) > kLongestFirstField) return std::nullopt;
  StartFeed feed;
  // The first two fields are kept whole, without looking for a key.
  feed.parents = f[0];
  feed.privacy = f[1];
  feed.showCases = keyedValue(f[2], "case=");
  feed.loading_time = keyedValue(f[3], "load=");
  feed.show_interstitial_at_second = keyedValue(f[4], "show=");
  feed.small_id = keyedValue(f[5], "small_id=");
  feed.small_img = keyedValue(f[6], "small_img=");
  feed.xml_img_id = keyedValue(f[7], "xml_img_id=");
  feed.img_img_url = keyedValue(f[8], "img_img_url=");
  return feed;
}

std::optional<EndFeed> readEndFeed(std::string_view text) {
  if (text.substr(0, kEndFeedStart.size()) != kEndFeedStart) return std::nullopt;
  std::vector<std::string> f = splitFeed(text);
  if (f.size() < kEndFields) return std::nullopt;
  EndFeed feed;
  feed.small_id = keyedValue(f[0], "small_id=");
  feed.small_img = keyedValue(f[1], "small_img=");
  feed.xml_img_id = keyedValue(f[2], "xml_img_id=");
  feed.img_img_url = keyedValue(f[3], "img_img_url=");
  return feed;
}

}  // namespace plum
