/*
 * Hands links and saved files to the browser, opening a link only in the form pageLink returns and
 * offering a save as a download.
 */
#include "WebServices.h"

#include <cctype>
#include <string>

#include "Browser.h"

namespace plum::web {

std::string WebLinks::pageLink(const std::string& url) {
  if (!isOpenableLink(url)) return {};
  auto starts = [&](const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (url.size() < n) return false;
    // Only the url is lowered, so prefixes must be written in lower case.
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (starts("http://") || starts("https://")) return url;
  // The notice installed with the game lies beside the page.
  const std::string notice = "/privacy.html";
  // The length is checked first, so the subtraction cannot wrap below zero.
  if (starts("file:") && url.size() >= notice.size() && url.compare(url.size() - notice.size(), notice.size(), notice) == 0)
    return "privacy.html";
  return {};
}

void WebLinks::open(const std::string& url, const std::string&) {
  std::string link = pageLink(url);
  if (!link.empty()) pw_open_link(link.c_str());
}

// With no bytes, nothing is offered and kept is not called; otherwise it runs as soon as
// pw_download returns.
void WebSaver::offer(std::vector<uint8_t> bytes, int, int, const std::string& name, Kept kept) {
  if (bytes.empty()) return;
  pw_download(bytes.data(), int(bytes.size()), name.empty() ? kDefaultName : name.c_str());
  if (kept) kept();
}

}  // namespace plum::web
