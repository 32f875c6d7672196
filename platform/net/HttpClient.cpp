/*
 * Names failure kinds as short text and screens URLs by their scheme prefix alone; whatever
 * follows the prefix is not parsed.
 */
#include "HttpClient.h"

#include <cctype>

namespace plum {

const char* describe(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::Refused: return "refused";
    case HttpFailure::Network: return "network";
    case HttpFailure::TimedOut: return "timed out";
    case HttpFailure::TooLarge: return "too large";
  }
  return "?";
}

bool isFetchableUrl(std::string_view url) {
  auto startsWith = [url](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  // Something must follow the scheme: "http://" alone names no host.
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
    if (startsWith(scheme) && url.size() > scheme.size()) return true;
  return false;
}

}  // namespace plum
