#include "GameRoot.h"

#include <cmath>


namespace plum {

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

GameRoot::GameRoot(Stage& stage, Library& library, Devices devices, Settings settings, uint32_t seed)
    : stage_(stage),
      library_(library),
      devices_(devices),
      settings_(std::move(settings)),
      random_(seed),
      sound_(devices.audio, [this] { return find("snd_mc"); }),
      promo_(*this) {}

bool GameRoot::launch() {
  if (!library_.symbol("GameRoot")) return false;
  const StationList& stations = gameStations();
  for (ClassRegistration registerClasses : stations.classes) registerClasses(*this);
  clip_ = library_.create("GameRoot", [this, &stations](Clip& root) {
    for (int frame = 1; frame <= kScreenCount; ++frame)
      root.setFrameAction(frame, [this, entry = stations.entries[size_t(frame - 1)]](Clip&) { entry(*this); });
    // The root is in place before frame 1 runs, so the start-up already finds it.
    clip_ = root.shared_from_this();
    stage_.setRoot(clip_);
  });
  return true;
}

void GameRoot::moveTo(Screen screen) {
  if (const char* label = labelOf(screen)) clip_->showFrame(label);
  else clip_->showFrame(frameOf(screen));
}

void GameRoot::enterStation(Screen screen) {
  promo_.resetAndStartAtLevel(1);
  clip_->showFrame(frameOf(screen));
  playWipe();
}

double GameRoot::random() {
  // generate_canonical may round up to 1 on some libraries; keep the interval half-open.
  double r = std::generate_canonical<double, 53>(random_);
  return r < 1 ? r : std::nextafter(1.0, 0.0);
}

int GameRoot::randomRange(int min, int max) { return int(std::floor(random() * (max - min + 1))) + min; }

void GameRoot::playWipe() {
  if (Clip* wipe = find("maskani_mc")) wipe->playFrom(2);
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
  stage_.addHandler(type, key, [this, handler = std::move(handler)](const PointerEvent& e) {
    if (!promo_.dialogTakesPointer(e)) handler(e);
  });
}

void GameRoot::setVisible(std::string_view path, bool visible) {
  if (Clip* c = find(path)) c->visible = visible;
}

void GameRoot::show(std::string_view path, int frame) {
  if (Clip* c = find(path)) c->showFrame(frame);
}

void GameRoot::logoUrl() {
  sound_.rollsound1();
  devices_.links.open(moreGamesUrl, "_blank");
}

std::optional<FieldValue> GameRoot::field(const std::string& name) const {
  const auto& p = playthrough;
  if (name == "bool") return FieldValue(p.bool_);
  if (name == "lval") return FieldValue(p.lval);
  if (name == "rval") return FieldValue(p.rval);
  if (name.size() >= 2 && name[0] == 'c' && name.find_first_not_of("0123456789", 1) == std::string::npos) {
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 10) return FieldValue(p.c[n - 1]);
  }
  static const std::map<std::string, std::function<FieldValue(const GameRoot&)>> kFields = {
      {"wasAppMinimized", [](const GameRoot& g) { return FieldValue(g.sound_.wasAppMinimized); }},
      {"wasCalledHereVariable", [](const GameRoot& g) { return g.wasCalledHereVariable; }},
      {"devSearchString", [](const GameRoot& g) { return FieldValue(g.devSearchString); }},
      {"moreGamesUrl", [](const GameRoot& g) { return FieldValue(g.moreGamesUrl); }},
      {"thisIDapp", [](const GameRoot& g) { return FieldValue(g.thisIDapp); }},
      {"startFrame", [](const GameRoot& g) { return FieldValue(g.startFrame); }},
      {"volumeAdjust", [](const GameRoot& g) { return FieldValue(g.sound_.volumeAdjust); }},
      {"loading_time", [](const GameRoot& g) { return g.promo_.gate.loading_time; }},
      {"show_interstitial_at_second", [](const GameRoot& g) { return g.promo_.gate.show_interstitial_at_second; }},
      {"showCases", [](const GameRoot& g) { return g.promo_.gate.showCases; }},
      {"howMuchAlreadyShowed", [](const GameRoot& g) { return FieldValue(g.promo_.gate.howMuchAlreadyShowed); }},
      {"wasInterShowed", [](const GameRoot& g) { return FieldValue(g.promo_.gate.wasInterShowed); }},
      {"addNotShow", [](const GameRoot& g) { return g.promo_.ads.addNotShow; }},
      {"initAdd", [](const GameRoot& g) { return g.promo_.ads.initAdd; }},
      {"banerRec", [](const GameRoot& g) { return g.promo_.ads.banerRec; }},
      {"applyScale", [](const GameRoot& g) { return g.promo_.ads.applyScale; }},
      {"dimensionSofAdd", [](const GameRoot& g) { return g.promo_.ads.dimensionSofAdd; }},
      {"adIsVisible", [](const GameRoot& g) { return FieldValue(g.promo_.ads.adIsVisible); }},
      {"banerAdd", [](const GameRoot& g) { return FieldValue(g.promo_.ads.banerAdd); }},
      {"intAdd", [](const GameRoot& g) { return FieldValue(g.promo_.ads.intAdd); }},
      {"ratePromptNr", [](const GameRoot& g) { return g.promo_.rate.ratePromptNr; }},
      {"shoulItShowRate", [](const GameRoot& g) { return g.promo_.rate.shoulItShowRate; }},
      {"usModal", [](const GameRoot& g) { return g.promo_.rate.usModal; }},
      {"privacyTxt", [](const GameRoot& g) { return FieldValue(g.promo_.feeds.privacyTxt); }},
      {"privacyTxt2", [](const GameRoot& g) { return FieldValue(g.promo_.feeds.privacyTxt2); }},
      {"more_games_u_r_l", [](const GameRoot& g) { return FieldValue(g.promo_.feeds.more_games_u_r_l); }},
      {"termsPrivacyUrl", [](const GameRoot& g) { return FieldValue(g.promo_.feeds.termsPrivacyUrl); }},
      {"sprite_img_loaded", [](const GameRoot& g) { return FieldValue(g.promo_.feeds.sprite_img_loaded); }},
      {"more_url1", [](const GameRoot& g) { return FieldValue(g.promo_.feeds.more_url1); }},
      {"more_url2", [](const GameRoot& g) { return FieldValue(g.promo_.feeds.more_url2); }},
  };
  auto it = kFields.find(name);
  if (it == kFields.end()) return promo_.field(name);
  return it->second(*this);
}

}  // namespace plum
