#include "AdClient.h"

namespace plum {

void AdClient::addListener(AdEventType type, std::string key, AdListener listener) {
  if (hasListener(type, key)) return;
  listeners_.push_back({type, std::move(key), std::move(listener)});
}

bool AdClient::hasListener(AdEventType type, const std::string& key) const {
  for (const auto& l : listeners_)
    if (l.type == type && l.key == key) return true;
  return false;
}

void AdClient::deliverEvents() {
  // Only what is queued now: a listener that makes the client raise more waits for the next call.
  std::deque<AdEvent> due;
  due.swap(queue_);
  for (const AdEvent& e : due) {
    // A copy of the listeners as they are now; a listener may register another.
    std::vector<AdListener> fns;
    for (const auto& l : listeners_)
      if (l.type == e.type) fns.push_back(l.fn);
    for (auto& fn : fns) fn(e);
  }
}

}  // namespace plum
