#pragma once
// The order and the index both raster caches keep (the window's and the page's): entries most
// recently used first, each found by its key and told apart by its filter chain. The key holds
// the chain's hash, so two chains whose hashes meet share a key: looked up with the other chain,
// the entry is not found, and an entry put under its key takes its place. What each cache holds
// back from the budget, and when, is its own.

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>

#include "platform/core/FilterChain.h"

namespace plum {

/// `Entry` has a `key` (hashed by `Hash`) and the `chain` it was made with.
template <class Entry, class Hash = std::hash<decltype(Entry::key)>>
class LruIndex {
 public:
  using Key = decltype(Entry::key);
  using List = std::list<Entry>;
  using iterator = typename List::iterator;

  /// The entry under `key` made with `chain`, now the most recently used; end() when there is none.
  iterator find(const Key& key, const FilterChain& chain) {
    auto found = map_.find(key);
    if (found == map_.end() || !(found->second->chain == chain)) return list_.end();
    if (found->second != list_.begin()) list_.splice(list_.begin(), list_, found->second);
    return found->second;
  }
  /// The entry under `key` whatever its chain, left where it is; end() when there is none.
  iterator at(const Key& key) {
    auto found = map_.find(key);
    return found == map_.end() ? list_.end() : found->second;
  }
  /// `entry` as the most recently used. An entry under the same key must have been erased.
  Entry& pushFront(Entry entry) {
    list_.push_front(std::move(entry));
    map_[list_.front().key] = list_.begin();
    return list_.front();
  }
  void erase(iterator it) {
    map_.erase(it->key);
    list_.erase(it);
  }
  void clear() {
    map_.clear();
    list_.clear();
  }
  size_t size() const { return map_.size(); }
  bool empty() const { return list_.empty(); }
  /// The entries, most recently used first.
  iterator begin() { return list_.begin(); }
  iterator end() { return list_.end(); }
  typename List::const_iterator begin() const { return list_.begin(); }
  typename List::const_iterator end() const { return list_.end(); }

 private:
  List list_;
  std::unordered_map<Key, iterator, Hash> map_;
};

}  // namespace plum
