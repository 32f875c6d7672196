#pragma once
// Pointer and key events as handlers receive them.
//
// The event data is transient: a handler must not keep the `target` pointer beyond its call.
// Refer to clips by instance name instead.

#include <functional>
#include <string>

#include "Geometry.h"

namespace plum {

class Clip;

enum class PointerEventType { Press, Release, Click, Move, RollOver, RollOut };

struct PointerEvent {
  PointerEventType type = PointerEventType::Move;
  Clip* target = nullptr;         // topmost element under the pointer; null over empty stage
  Clip* currentTarget = nullptr;  // the clip whose handler runs; null for stage-wide handlers
  Point stage;                    // pointer position in stage units

  /// The instance name of the target, or "" when there is none.
  const std::string& targetName() const;
};

using PointerHandler = std::function<void(const PointerEvent&)>;

enum class Key { Back };
using KeyHandler = std::function<void(Key)>;

/// Called with true when the app comes to the foreground, false when it leaves it.
using ActivationHandler = std::function<void(bool active)>;

}  // namespace plum
