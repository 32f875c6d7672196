#pragma once
// The token that every promotion owner gives its handlers. The network, the picture decoder, the
// ad client and the clock may call a handler after its owner has gone (a headless run replaces
// the devices before the game, a late answer comes after the game): a guarded handler then does
// nothing.
//
//   plum::WeakToken life_;                        // a member, made and gone with its owner
//   http.get(request, {.onComplete = life_.guarded([this] { ... })});

#include <memory>
#include <utility>

namespace plum {

class WeakToken {
 public:
  WeakToken() = default;
  WeakToken(const WeakToken&) = delete;
  WeakToken& operator=(const WeakToken&) = delete;

  /// Wraps `fn` so that it does nothing once this token is gone.
  template <class Fn>
  auto guarded(Fn fn) const {
    return [life = std::weak_ptr<int>(alive_), fn = std::move(fn)](auto&&... args) {
      if (!life.expired()) fn(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace plum
