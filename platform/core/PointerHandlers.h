#pragma once
// A list of named pointer handlers, as clips and the stage hold them. A handler is known by its
// event type and a key ("mousedown1"): registering a key that is already registered for that
// event has no effect, and removing it by the same key takes it away.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Events.h"

namespace plum {

class PointerHandlers {
 public:
  void add(PointerEventType type, std::string key, PointerHandler handler) {
    if (has(type, key)) return;
    list_.push_back({type, std::move(key), std::make_shared<PointerHandler>(std::move(handler))});
  }
  void remove(PointerEventType type, std::string_view key) {
    std::erase_if(list_, [&](const Entry& e) { return e.type == type && e.key == key; });
  }
  bool has(PointerEventType type, std::string_view key) const {
    return std::any_of(list_.begin(), list_.end(), [&](const Entry& e) { return e.type == type && e.key == key; });
  }
  /// Runs the handlers of the event's type that were registered when it began; one that an
  /// earlier handler removed no longer runs, one added meanwhile waits for the next event.
  void run(const PointerEvent& event) const {
    std::vector<std::shared_ptr<PointerHandler>> due;
    for (auto& e : list_)
      if (e.type == event.type) due.push_back(e.fn);
    for (auto& fn : due) {
      bool still = std::any_of(list_.begin(), list_.end(), [&](const Entry& e) { return e.fn == fn; });
      if (still) (*fn)(event);
    }
  }

 private:
  struct Entry {
    PointerEventType type;
    std::string key;
    std::shared_ptr<PointerHandler> fn;
  };
  std::vector<Entry> list_;
};

}  // namespace plum
