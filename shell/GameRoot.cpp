/*
 * Runs the game as one root clip whose frames are the screens. launch gives each frame an action
 * that stops her motion, runs the station's entry, records the screen in shown_ and hands the
 * drawings of the screens that may follow to the preparer. Changing the root's frame, through
 * moveTo or enterStation, is therefore what drives the game forward. Most other methods are
 * helpers for the entries, and those that look a clip up by path do nothing when it is absent.
 */
#include "GameRoot.h"

#include <cmath>

#include "Clients.h"


namespace plum {

namespace {
// The symbol whose frames are the screens.
constexpr const char* kRootSymbol = "GameRoot";
}  // namespace

bool Settings::set(const std::string& field, const std::string& value) {
  std::string* slot = field == "devSearchString" ? &publisherName
                      : field == "thisIDapp"     ? &storeId
                      : field == "settingsHost"  ? &settingsHost
                      : field == "webHost"       ? &webHost
                      : field == "banerAdd"      ? &bannerUnit
                      : field == "intAdd"        ? &interstitialUnit
                                                 : nullptr;
  if (!slot) return false;
  *slot = value;
  return true;
}

// Members are built in their declared order with promo_ last, so makePromotion gets a root whose
// other fields are ready, and a guard set meanwhile is not overwritten by the null initialiser of
// guard_. snd_mc is looked up through a lambda because no clip exists yet.
GameRoot::GameRoot(Stage& stage, Library& library, const StationList& stations, Devices devices, Settings settings,
                   uint32_t seed)
    : stage_(stage),
      library_(library),
      stationList_(stations),
      devices_(devices),
      settings_(std::move(settings)),
      random_(seed),
      sound_(devices.audio, [this] { return find("snd_mc"); }),
      answers_(*this, seed),
      promo_(stations.makePromotion ? stations.makePromotion(*this) : nullptr) {}

bool GameRoot::launch() {
  // Checked first, so that a failed launch has started and registered nothing.
  if (!library_.symbol(kRootSymbol)) return false;
  const StationList& stations = stationList_;
  answers_.start();
  registerClients(*this);
  for (ClassRegistration registerClasses : stations.classes) registerClasses(*this);
  clip_ = library_.create(kRootSymbol, [this, &stations](Clip& root) {
    for (int frame = 1; frame <= kScreenCount; ++frame)
      root.setFrameAction(frame, [this, frame, entry = stations.entries[size_t(frame - 1)]](Clip& self) {
        // A turn or a shake of hers from the screen before ends where it began; the entry then
        // places her as it wants.
        answers_.stopMoving();
        if (entry) entry(*this);
        // Unless the entry has moved on already, what may come next is made ready behind it.
        if (self.currentFrame() == frame) {
          // Set before the call below, which returns at once unless the root stands on the frame
          // of shown_.
          shown_ = Screen(frame);
          prepareScreensAfter(true);
        }
      });
    // The root is in place before frame 1 runs, so the start-up already finds it.
    clip_ = root.shared_from_this();
    stage_.setRoot(clip_);
  });
  return true;
}

void GameRoot::prepareScreensAfter(bool newScreen) {
  if (!preparer_ || !clip_ || clip_->currentFrame() != frameOf(shown_)) return;
  // One list, the likeliest screen's drawings first.
  auto drawings = std::make_shared<ScreenDrawings>();
  for (Screen next : screensAfter(shown_)) {
    // A screen without a forecast function is walked with no changes.
    ScreenForecast forecast = stationList_.forecast(next);
    ScreenDrawings more =
        screenDrawings(library_, kRootSymbol, frameOf(next), forecast ? forecast(*this) : ScreenChanges{}, clip_.get());
    drawings->items.insert(drawings->items.end(), more.items.begin(), more.items.end());
  }
  preparer_->prepareSoon(std::move(drawings), clip_->localTransform(), newScreen);
}

void GameRoot::moveTo(Screen screen) {
  if (const char* label = labelOf(screen)) clip_->showFrame(label);
  else clip_->showFrame(frameOf(screen));
}

void GameRoot::enterStation(Screen screen) {
  if (guard_) guard_->stationEntered();
  clip_->showFrame(frameOf(screen));
  playWipe();
}

double GameRoot::random() {
  // generate_canonical may round up to 1 on some libraries; keep the interval half-open.
  double r = std::generate_canonical<double, 53>(random_);
  return r < 1 ? r : std::nextafter(1.0, 0.0);
}

// For 1 to 3 the draw is scaled by 3: 0.99 gives floor(2.97) + 1 = 3. Because random() stays below
// 1, 4 does not come out.
int GameRoot::randomRange(int min, int max) { return int(std::floor(random() * (max - min + 1))) + min; }

void GameRoot::playWipe() {
  if (Clip* wipe = find(kScreenWipe)) wipe->playFrom(2);
}

void GameRoot::wireMoreGames() {
  if (Clip* b = find("moregames")) {
    b->addHandler(PointerEventType::RollOver, "rollsound", [this](const PointerEvent&) { sound_.rollsound(); });
    b->addHandler(PointerEventType::Click, "logoUrl", [this](const PointerEvent&) { logoUrl(); });
  }
}

void GameRoot::wireRollOver(std::string_view path) {
  if (Clip* b = find(path))
    b->addHandler(PointerEventType::RollOver, "rollsound", [this](const PointerEvent&) { sound_.rollsound(); });
}

void GameRoot::addStationHandler(PointerEventType type, const char* key, PointerHandler handler) {
  // The guard is asked at each event, not when the handler is added, so a dialog opened later
  // still holds the handler back. With no guard, the handler gets every event.
  stage_.addHandler(type, key, [this, handler = std::move(handler)](const PointerEvent& e) {
    if (!guard_ || !guard_->dialogTakesPointer(e)) handler(e);
  });
}

void GameRoot::setVisible(std::string_view path, bool visible) {
  if (Clip* c = find(path)) c->visible = visible;
}

void GameRoot::showFrame(std::string_view path, int frame) {
  if (Clip* c = find(path)) c->showFrame(frame);
}

void GameRoot::logoUrl() {
  sound_.rollsound1();
  // moreGamesUrl is read at the click, so the link follows later changes to the field.
  devices_.links.open(moreGamesUrl, "_blank");
}

}  // namespace plum
