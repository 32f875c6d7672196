#pragma once
// What scenario commands work with: the game under test, its recorded devices, the checks'
// failure report, and the tables that commands are registered in. A subsystem that needs new
// commands adds its own table function (see ScenarioRunner.cpp's list) instead of growing a
// central switch.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "Scenario.h"
#include "platform/ads/ScriptedAdClient.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/core/StageSize.h"
#include "platform/services/Recording.h"
#ifdef PLUM_SCENARIO_DESKTOP
#include "platform/net/CurlHttpClient.h"
#include "platform/render/ClipPainter.h"
#else
#include "platform/net/InProcessHttp.h"
#endif
#include "promo/Promo.h"
#include "shell/Game.h"

namespace plum {

#ifdef PLUM_SCENARIO_DESKTOP
/// The desktop renderer paints the pixels that screenshots and pixel checks read.
inline constexpr bool kScenarioPixels = true;
#else
/// No painter of pixels on this build (no cairo, no canvas under node): pixel checks and
/// screenshots are reported as skipped, and the saved picture is the background alone.
inline constexpr bool kScenarioPixels = false;
#endif

/// The recorded devices of a headless run.
struct HeadlessDevices {
  RecordingAudio audio{64};
  RecordingLinks links;
  RecordingSaver saver;
  RecordingExit exit;
#ifdef PLUM_SCENARIO_DESKTOP
  Renderer renderer{contentDir() / "art"};
  RendererPainter painter{renderer};
  // Real HTTP (to the runner's loopback server), handed to the game only by `netwait`.
  CurlHttpClient http;
#else
  BlankPainter painter;
  // HTTP to the runner's in-process server (no sockets here), handed over only by `netwait`.
  InProcessHttpClient http;
#endif
  // An ad client that the scenario scripts.
  ScriptedAdClient ads;
  // Decodes the downloaded pictures on its worker; `netwait` hands the results over too. No
  // decode is given up for its time: a scenario's outcome must not hang on the machine's speed.
  PictureDecoder pictures{0};
  // The album for the file's run: each `start` begins with an empty one.
  MemoryAlbum album;
  Devices devices() { return {audio, links, saver, exit, painter, http, ads, pictures, album}; }
};

struct NetScenario;

class ScenarioContext {
 public:
  /// `start` makes a game of `stations`, which must outlive the context.
  ScenarioContext(const StationList& stations, std::string file, std::ostream& out)
      : stations_(stations), file_(std::move(file)), out_(out) {
    expansions.push_back({"$CONTENT", fileLink(contentDir().string())});
  }

  /// The file of the command that runs now (an included file for its own commands).
  const std::string& file() const { return file_; }
  void setFile(std::string file) { file_ = std::move(file); }
  bool failed() const { return failed_; }
  /// Reports a command that reads or writes pixels as not run ("skipped: no pixels on this
  /// build"), and counts it.
  void skipPixels(const Command& c);
  int pixelsSkipped() const { return pixelsSkipped_; }
  /// Counts a check that ran; a file that skipped checks and ran none has checked nothing.
  void countCheck() { ++checksRun_; }
  int checksRun() const { return checksRun_; }
  /// Reports a failed check as "FILE:LINE: expected …, got …".
  void fail(int line, const std::string& expected, const std::string& got);
  /// Ends the file's run after this command (the rest cannot mean anything).
  void abandon() { abandoned_ = true; }
  bool abandoned() const { return abandoned_; }

  /// The token's text, with `$NAME` replaced by a value kept by `let`.
  std::string value(const Token& t) const;
  /// The token as a number; false after reporting it.
  bool number(const Command& c, size_t index, double& out);
  /// The element at PATH ("GameRoot" for the root), or null after reporting it missing (or
  /// hidden, when it must be visible).
  Clip* element(const Command& c, const std::string& path, bool mustBeVisible);
  /// Keeps the audio recorder's clock on the game clock.
  void syncAudio();

  // The game under test; null before `start`.
  Game* game() const { return game_.get(); }
  HeadlessDevices& devices() { return *devices_; }
  void startGame();

  // Set-up that `start` uses.
  Settings settings;
  /// The settings the file gave with `setting`, by field name.
  std::set<std::string> settingsGiven;
  int screenWidth = kStageWidth;
  int screenHeight = kStageHeight;
  uint32_t seed = 1;
  std::map<std::string, std::string> lets;
  /// Run by `start` after the devices exist and before the game launches.
  std::vector<std::function<void(ScenarioContext&)>> beforeLaunch;
  /// Words that stand for a value anywhere in a command, quoted or not ("$HOST", "$CONTENT").
  std::vector<std::pair<std::string, std::string>> expansions;
  /// The network commands' state for this file: the loopback server, up from the first network
  /// command or `start`, and kept across starts.
  std::shared_ptr<NetScenario> net;

 private:
  const StationList& stations_;
  std::string file_;
  std::ostream& out_;
  bool failed_ = false;
  bool abandoned_ = false;
  int pixelsSkipped_ = 0;
  int checksRun_ = 0;
  std::unique_ptr<HeadlessDevices> devices_;
  std::unique_ptr<Game> game_;
};

/// A command: its name, how many arguments it takes, whether it needs a running game.
struct ScenarioCommand {
  std::string name;
  size_t minArgs = 0;
  size_t maxArgs = 0;
  enum class When { BeforeStart, Started, Any } when = When::Started;
  std::function<void(ScenarioContext&, const Command&)> run;
};

/// A check `expect WHAT ARG…` with a fixed word after expect.
struct ScenarioCheck {
  std::string what;
  size_t args = 0;  // after WHAT
  std::function<void(ScenarioContext&, const Command&)> run;
};

/// A check `expect PATH PROPERTY ARG…` on one element.
struct ScenarioProperty {
  std::string name;
  size_t args = 1;  // after PROPERTY
  /// Reads the element's pixels: not run where the build paints none.
  bool readsPixels = false;
  /// Checks the element; `clip` is null when the element is missing (only "exists" wants that).
  std::function<void(ScenarioContext&, const Command&, Clip* clip)> check;
  /// The property's value for `let`; absent for properties that cannot be kept.
  std::function<std::string(ScenarioContext&, Clip&)> value;
};

struct ScenarioTables {
  std::vector<ScenarioCommand> commands;
  std::vector<ScenarioCheck> checks;
  std::vector<ScenarioProperty> properties;
  /// Run by every `start` once the recorded devices exist and before the game is built, so they
  /// may still change the settings and the devices.
  std::vector<std::function<void(ScenarioContext&)>> startHooks;

  const ScenarioCommand* command(const std::string& name) const;
  const ScenarioCheck* check(const std::string& what) const;
  const ScenarioProperty* property(const std::string& name) const;
};

// The tables of each part of the language.
void addPlayCommands(ScenarioTables& tables);
void addChecks(ScenarioTables& tables);
void addNetCommands(ScenarioTables& tables);
void addPromoChecks(ScenarioTables& tables);
// The stations' own commands and checks, registered here rather than in the stations, so that no
// game code depends on the runner.
void addStylingChecks(ScenarioTables& tables);  // `expect dryer playing|stopped`
void addMakeoverChecks(ScenarioTables& tables);
void addAlbumCommands(ScenarioTables& tables);  // her album and the save dialog's answer

/// Every table, built once.
const ScenarioTables& scenarioTables();

/// The shortest decimal form, as numbers are compared and reported.
std::string scenarioNumber(double d);
bool parseScenarioNumber(const std::string& s, double& out);

}  // namespace plum
