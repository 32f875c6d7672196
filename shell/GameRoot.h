#pragma once
// The game's main object: the outermost clip, whose seven frames are the seven screens, and the
// owner of every field that outlives a screen. Fields are grouped by subsystem; each screen's
// entry action and handlers live in that screen's own module and work on these fields.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <typeindex>

#include "ClientAnswers.h"
#include "ClientFigure.h"
#include "FieldValue.h"
#include "Screens.h"
#include "platform/ads/AdClient.h"
#include "platform/audio/AudioOut.h"
#include "platform/core/Library.h"
#include "platform/core/ScreenDrawings.h"
#include "platform/core/Stage.h"
#include "platform/image/PictureDecoder.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Album.h"
#include "platform/services/Services.h"
#include "shell/SoundBoard.h"

namespace plum {

class Promo;

/// What the shell asks of the promotion that lies over every screen (promo/ builds it and
/// hands itself over when it is made).
class ScreenGuard {
 public:
  virtual ~ScreenGuard() = default;
  /// Whether a station's stage-wide pointer handler must leave `e` alone: a dialog lies over the
  /// station, or `e` went to one.
  virtual bool dialogTakesPointer(const PointerEvent& e) = 0;
  /// A station's screen has been entered: the gate between screens starts again at level 1.
  virtual void stationEntered() = 0;
};

/// The built-in settings; their values are ours, and a scenario may replace them before start.
struct Settings {
  std::string publisherName = "Plum Twist Studio";
  std::string storeId = "com.plumtwist.salon";
  std::string settingsHost = "https://settings.plumtwist.invalid";
  // No web site of our own: the privacy link opens the notice installed with the game.
  std::string webHost;
  std::string bannerUnit = "plumtwist-banner-main";
  std::string interstitialUnit = "plumtwist-interstitial-main";

  /// Sets a setting by its field name; false for an unknown name.
  bool set(const std::string& field, const std::string& value);
};

/// The playthrough fields, reset by every entry to the title screen.
struct Playthrough {
  bool bool_ = false;  // the field `bool`: the styling screen's first visit has begun
  double lval = 0;
  double rval = 0;
  double c[10] = {};   // style counters c1 .. c10, c[0] is c1
};

/// The playthrough's fields: `bool`, `lval`, `rval` and the counters `c1` .. `c10`.
inline std::optional<FieldValue> playthroughField(const Playthrough& p, const std::string& name) {
  if (name == "bool") return FieldValue(p.bool_);
  if (name == "lval") return FieldValue(p.lval);
  if (name == "rval") return FieldValue(p.rval);
  if (name.size() >= 2 && name[0] == 'c' && name.find_first_not_of("0123456789", 1) == std::string::npos) {
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 10) return FieldValue(p.c[n - 1]);
  }
  return std::nullopt;
}

/// What the game needs from the device.
struct Devices {
  AudioOut& audio;
  LinkOpener& links;
  PictureSaver& saver;
  AppExit& exit;
  ClipPainter& painter;
  HttpClient& http;
  AdClient& ads;
  /// Downloaded pictures are decoded here, off the game's thread; pumped with the network.
  PictureDecoder& pictures;
  /// The looks the player saved, kept between runs.
  AlbumStore& album;
};

class GameRoot {
 public:
  /// The root of the game made of `stations`, which must outlive it.
  GameRoot(Stage& stage, Library& library, const StationList& stations, Devices devices, Settings settings,
           uint32_t seed);

  /// Registers the clip classes of the stations, builds the root clip with each screen's
  /// entry as its frame action, and shows the title screen (the start-up). False when the content
  /// has no root symbol.
  bool launch();

  Clip& clip() const { return *clip_; }
  Stage& stage() const { return stage_; }
  Library& library() const { return library_; }
  Devices& devices() { return devices_; }
  const Settings& settings() const { return settings_; }
  SoundBoard& sound() { return sound_; }
  /// The client's answers to what the child does (ClientAnswers.h).
  ClientAnswers& answers() { return answers_; }
  /// The promotion (promo/Promo.h), made with the root by its list of stations (a list without
  /// one has none: nothing may ask for it then).
  Promo& promo() { return *promo_; }
  /// Called by the promotion as it is made.
  void setScreenGuard(ScreenGuard& guard) { guard_ = &guard; }
  /// Where the art of the screens that may come next is made ready while a screen shows (the
  /// window's or the page's renderer); null for none. Each screen's entry hands it the drawings
  /// the screens after it (screensAfter) would show first were they entered now: the library's
  /// walk with each entry's forecast changes, the clips that stay as they stand.
  void setArtPreparer(ArtPreparer* preparer) { preparer_ = preparer; }
  /// The screen shown has changed what the screens after it will show (the styling screen's
  /// first visit has ended): their forecast is handed on again.
  void forecastChanged() { prepareScreensAfter(false); }

  /// A clip by its path below the root ("mainmodelMC_mc/hairMC_mc"), or null.
  Clip* find(std::string_view path) const { return clip_ ? clip_->find(path) : nullptr; }
  /// The client figure, or null on screens without it.
  Clip* figure() const { return find(kClientFigure); }

  /// Shows the screen; its entry action runs.
  void moveTo(Screen screen);
  /// Shows the frame that carries the label, as content names it ("page1"); its entry runs.
  void moveTo(std::string_view label) { clip_->showFrame(label); }
  /// The common start of a station's entry: the gate counts from level 1 again, the root stays on
  /// the screen's frame, and the wipe plays.
  void enterStation(Screen screen);

  /// A whole number drawn uniformly from min to max inclusive.
  int randomRange(int min, int max);
  /// A number drawn uniformly from [0, 1).
  double random();

  /// Plays the screen wipe from frame 2.
  void playWipe();
  /// Wires the More-games button: roll-over sound, click opens the more-games link.
  void wireMoreGames();
  /// Gives a button the roll-over sound.
  void wireRollOver(std::string_view path);
  /// Registers a station's stage-wide pointer handler under `key`. It is left out of every event
  /// that a dialog over the station takes (Promo::dialogTakesPointer); the station goes on as it
  /// was once the dialog has closed.
  void addStationHandler(PointerEventType type, const char* key, PointerHandler handler);
  /// Sets a clip's visibility if it exists.
  void setVisible(std::string_view path, bool visible);
  /// Shows a frame on a clip if it exists (its frame action runs).
  void showFrame(std::string_view path, int frame);
  /// The frame the clip at `path` shows; 0 when there is no such clip.
  int frameAt(std::string_view path) const {
    Clip* c = find(path);
    return c ? c->currentFrame() : 0;
  }

  /// The state a station keeps across its screens (a station's own type), made on first use and
  /// kept as long as the root. The root holds it without knowing it, so the shell names no station.
  template <class State>
  State& station() {
    std::shared_ptr<void>& slot = stations_[std::type_index(typeid(State))];
    if (!slot) slot = std::make_shared<State>();
    return *static_cast<State*>(slot.get());
  }

  // Fields of the application shell.
  Playthrough playthrough;
  FieldValue wasCalledHereVariable = Absent{};  // the first-start marker
  std::string devSearchString;
  std::string moreGamesUrl;
  std::string thisIDapp;
  double startFrame = 1;
  /// The client chosen on the instructions screen, 1..3 (Clients.h); the first at launch.
  int client = 1;

  /// The click on the More-games button.
  void logoUrl();

 private:
  std::map<std::type_index, std::shared_ptr<void>> stations_;
  Stage& stage_;
  Library& library_;
  const StationList& stationList_;
  Devices devices_;
  Settings settings_;
  std::mt19937 random_;
  std::shared_ptr<Clip> clip_;
  SoundBoard sound_;
  ClientAnswers answers_;
  ScreenGuard* guard_ = nullptr;
  ArtPreparer* preparer_ = nullptr;
  Screen shown_ = Screen::Title;  // the screen whose entry ran last
  /// Hands the preparer the forecast of the screens after the one shown, when the root still
  /// shows it.
  void prepareScreensAfter(bool newScreen);
  // Held by a shared pointer so that its type can stay unknown here; made last, gone first.
  std::shared_ptr<Promo> promo_;
};

inline constexpr Field<GameRoot> kRootFields[] = {
    {"wasCalledHereVariable", [](const GameRoot& g) { return g.wasCalledHereVariable; }},
    {"devSearchString", [](const GameRoot& g) { return FieldValue(g.devSearchString); }},
    {"moreGamesUrl", [](const GameRoot& g) { return FieldValue(g.moreGamesUrl); }},
    {"thisIDapp", [](const GameRoot& g) { return FieldValue(g.thisIDapp); }},
    {"startFrame", [](const GameRoot& g) { return FieldValue(g.startFrame); }},
    {"client", [](const GameRoot& g) { return FieldValue(double(g.client)); }},
};

}  // namespace plum
