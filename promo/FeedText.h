#pragma once
// Reading the two settings feeds: "|"-separated fields, most of them keyed ("case=2").
//
// The start feed has nine fields, the end feed four. A keyed field gives the text after its key,
// up to a further occurrence of the same key if there is one ("small_id=asmall_id=b" gives "a");
// a field without its key gives nothing, and its target keeps what it had. Nothing is trimmed:
// a line break at the end of a document is part of its last value. Fields past the last one
// used are ignored.
//
// A text is taken as a feed only if it looks like one; anything else (an error page, an empty
// answer, a document cut short) is treated as if the fetch had failed:
// - start feed: at least nine fields, and a first field of fewer than 12 characters
//   ("parents=off" has 11);
// - end feed: at least four fields, and the text begins with "small_id=".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plum {

/// The fields of a feed text, split at every "|" (n bars give n + 1 fields).
std::vector<std::string> splitFeed(std::string_view text);

/// The value a keyed field gives, or nullopt when the field lacks its key.
std::optional<std::string> keyedValue(std::string_view field, std::string_view key);

/// The number of characters in UTF-8 text (a malformed byte counts as one).
size_t characterCount(std::string_view utf8);

struct StartFeed {
  std::string parents;  // field 1, whole
  std::string privacy;  // field 2, whole
  std::optional<std::string> showCases;                    // case=
  std::optional<std::string> loading_time;                 // load=
  std::optional<std::string> show_interstitial_at_second;  // show=
  std::optional<std::string> small_id;                     // the corner image's store identifier
  std::optional<std::string> small_img;                    // the corner image's address
  std::optional<std::string> xml_img_id;                   // pop-up image 1's store identifier
  std::optional<std::string> img_img_url;                  // pop-up image 1's address
};

struct EndFeed {
  std::optional<std::string> small_id;     // the end image's store identifier
  std::optional<std::string> small_img;    // the end image's address
  std::optional<std::string> xml_img_id;   // pop-up image 2's store identifier
  std::optional<std::string> img_img_url;  // pop-up image 2's address
};

/// The start feed in `text`, or nullopt when the text is not one.
std::optional<StartFeed> readStartFeed(std::string_view text);
/// The end feed in `text`, or nullopt when the text is not one.
std::optional<EndFeed> readEndFeed(std::string_view text);

}  // namespace plum
