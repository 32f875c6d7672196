#include "Services.h"

namespace plum {

bool isOpenableLink(const std::string& url) {
  for (const char* scheme : {"market://", "http://", "https://"})
    if (url.rfind(scheme, 0) == 0) return true;
  return false;
}

}  // namespace plum
