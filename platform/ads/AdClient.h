#pragma once
// The ad network's client as the game sees it: a banner at the top of the screen and
// interstitials (full-screen ads) loaded ahead and shown on request, with their events.
//
//   ads.addListener(AdEventType::Received, "onReceiveAd", [](const AdEvent& e) { ... });
//   ads.start(bannerUnit);
//   ads.showBanner();                  // a banner arrives later, as a Received event
//   ...
//   ads.deliverEvents();               // the game's loop, between frames
//
// Events are never raised inside the call that caused them: a client queues them, and they
// reach the listeners in deliverEvents(), which the window's loop (or the scenario runner) calls
// between frames. Sizes are in screen pixels, the device screen's own (not the stage's units).

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/StageSize.h"

namespace plum {

enum class AdEventType {
  Received,         // an ad arrived: a banner (with its size) or an interstitial
  Failed,           // a banner or an interstitial could not be had
  ScreenDismissed,  // a full-screen ad screen was closed by the player
};

struct AdEvent {
  AdEventType type = AdEventType::Received;
  bool interstitial = false;  // the event is about the interstitial (else the banner, or another screen)
  int width = 0;              // a received banner's size in screen pixels
  int height = 0;
};

using AdListener = std::function<void(const AdEvent&)>;

struct ScreenSize {
  int width = kStageWidth;
  int height = kStageHeight;
};

class AdClient {
 public:
  virtual ~AdClient() = default;

  /// Gets the client ready, with the banner's ad-unit identifier.
  virtual void start(const std::string& bannerUnit) = 0;
  /// Fetches an interstitial for `unit` and holds it until it is shown (shown on arrival when
  /// `showOnArrival`). It arrives as a Received event, or a Failed one.
  virtual void loadInterstitial(const std::string& unit, bool showOnArrival) = 0;
  /// Whether an interstitial is held, ready to be shown.
  virtual bool isInterstitialReady() = 0;
  /// Shows the held interstitial over everything until the player closes it (a ScreenDismissed
  /// event); does nothing when none is ready.
  virtual void showInterstitial() = 0;
  /// Asks for the network's smart banner at the top left: its size is the network's choice and
  /// comes with each Received event (a banner may arrive many times in a run, as it refreshes).
  virtual void showBanner() = 0;
  /// Brings the banner into view or out of it. False when the client refuses; nothing changes then.
  virtual bool setBannerVisible(bool visible) = 0;
  /// The device screen the banner sizes are measured on, in pixels.
  virtual ScreenSize screenPixels() const = 0;

  /// Registers a listener by key; a key already registered for that event type has no effect.
  void addListener(AdEventType type, std::string key, AdListener listener);
  bool hasListener(AdEventType type, const std::string& key) const;

  /// Hands every event raised before this call to its listeners, in order. Events raised by the
  /// listeners meanwhile wait for the next call.
  void deliverEvents();
  /// Events raised and not yet delivered.
  size_t pendingEvents() const { return queue_.size(); }

 protected:
  /// Queues an event for the next deliverEvents().
  void raise(AdEvent event) { queue_.push_back(event); }

 private:
  struct Listener {
    AdEventType type;
    std::string key;
    AdListener fn;
  };
  std::vector<Listener> listeners_;
  std::deque<AdEvent> queue_;
};

}  // namespace plum
