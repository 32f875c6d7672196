/*
 * Runs scenario files: text scripts that drive a game without real devices and compare its state
 * with what they expect. A file is read in two passes. The first cuts its lines into words and
 * checks command names and argument counts; the second hands the commands in order to one `Run`,
 * which owns the settings, the recorded devices, the game and the values saved by `let`. The
 * `start` command divides a script: settings, screen size and seed go before it, everything that
 * touches the game after it. Mismatches are printed as they occur and decide the file's outcome at
 * the end.
 */
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "Scenario.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/services/Recording.h"
#include "shell/Game.h"
#include "shell/Snapshot.h"

namespace plum {

// Splits one line into words. A `#` starts a comment only where a word could start, so `a#b` stays
// one word, and a quote inside an unquoted word is an ordinary character. On an error `out` holds
// the words read so far, and the caller drops the line.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // The carriage return counts as a blank, so files with Windows line ends give the same words.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token t;
    if (c == '"') {
      // Kept with the word because quoting changes its meaning later: a quoted word is never
      // replaced by a `let` value, and a field check compares it with its quotes on.
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        // A backslash takes the next character as it is, so `\"` puts a quote in the text without
        // ending it.
        if (d == '\\' && i < line.size()) t.text += line[i++];
        else if (d == '"') {
          closed = true;
          break;
        } else t.text += d;
      }
      if (!closed) {
        error = "unterminated quote";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
    }
    out.push_back(std::move(t));
  }
  return true;
}

namespace {

// The shortest decimal form, as fields and properties are compared.
std::string num(double d) { return formatNumber(d); }

// Accepts a text only if the whole of it is a number: `12` passes, `12px` does not. After a
// failure `out` may already have been overwritten, so callers must go by the result.
bool parseNumber(const std::string& s, double& out) {
  // Without this an empty text would pass as 0, since strtod would stop at once on the terminating
  // null.
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

// The recorded devices of a headless run; the recorder knows each sound's length.
struct HeadlessDevices {
  RecordingAudio audio;
  RecordingLinks links;
  RecordingSaver saver;
  RecordingExit exit;
};

// Every sound's name and length in seconds. They are measured once, by giving `loadSounds` an
// output that only notes what is loaded, and then kept for all later scenarios of the process.
const std::vector<std::pair<std::string, double>>& soundLengths() {
  static const auto lengths = [] {
    std::vector<std::pair<std::string, double>> out;
    struct Measure final : AudioOut {
      std::vector<std::pair<std::string, double>>* out;
      void load(std::string_view name, Pcm pcm) override { out->emplace_back(std::string(name), pcm.seconds()); }
      int play(std::string_view, int) override { return 0; }
      void stop(int) override {}
      void setVolume(int, double) override {}
      void stopAll() override {}
      void setGlobalVolume(double) override {}
      double globalVolume() const override { return 1; }
      bool isPlaying(int) const override { return false; }
    } measure;
    measure.out = &out;
    loadSounds(measure);
    return out;
  }();
  return lengths;
}

// The state of one scenario file, with at most one game in it. `run` and `expect` index a
// command's words without checking how many there are, so a command must have passed `known`
// first.
class Run {
 public:
  Run(std::string file, std::ostream& out) : file_(std::move(file)), out_(out) {}

  bool failed() const { return failed_; }

  // Runs one command; false when it cannot continue (the rest of the file is skipped).
  bool run(const Command& c);

  static bool known(const std::string& name, size_t args, std::string& why);

 private:
  // Reports a mismatch and marks the file as failed for good; nothing clears the mark. It does not
  // stop the run: that is decided by what the command returns.
  void fail(int line, const std::string& expected, const std::string& got) {
    out_ << file_ << ":" << line << ": expected " << expected << ", got " << got << "\n";
    failed_ = true;
  }
  bool needStarted(const Command& c) {
    if (game_) return true;
    fail(c.line, "start before " + c.words[0].text, "no game running");
    return false;
  }
  // The recorder does not follow the game clock by itself here, so commands that pass time or send
  // pointer events end with this call.
  void syncAudio() { devices_->audio.advanceTo(game_->stage.clock().now()); }
  // The element at PATH, or null after reporting it missing.
  Clip* element(const Command& c, const std::string& path, bool mustBeVisible);
  // Sends a move only if the pointer is elsewhere. A press and then a release on the same spot
  // therefore give no move between them, while a release somewhere else is preceded by one.
  void pointerTo(Point p) {
    if (p.x != game_->stage.pointer().x || p.y != game_->stage.pointer().y) game_->stage.pointerMove(p);
  }
  std::optional<std::string> property(const Command& c, Clip& clip, const std::string& prop);
  std::string value(const Token& t) {
    // `$name` stands for the value saved under that name. A lone `$`, a quoted word and a name
    // that was never saved are taken as written.
    if (!t.quoted && t.text.size() > 1 && t.text[0] == '$') {
      auto it = lets_.find(t.text.substr(1));
      if (it != lets_.end()) return it->second;
    }
    return t.text;
  }
  bool expect(const Command& c);

  std::string file_;
  std::ostream& out_;
  bool failed_ = false;
  Settings settings_;
  int screenW_ = 800, screenH_ = 600;
  uint32_t seed_ = 1;
  // Declared before `game_` so that it is destroyed after it: the game is built on these devices.
  std::unique_ptr<HeadlessDevices> devices_;
  std::unique_ptr<Game> game_;
  std::map<std::string, std::string> lets_;
};

// Command names with their argument counts (min, max).
const std::map<std::string, std::pair<size_t, size_t>>& commandTable() {
  // The counts leave out the command word itself. The range for `expect` is wide because each
  // check has its own count, which `Run::expect` matches.
  static const std::map<std::string, std::pair<size_t, size_t>> table = {
      {"setting", {2, 2}}, {"screen", {2, 2}},   {"seed", {1, 1}},       {"start", {0, 0}},
      {"wait", {1, 1}},    {"frames", {1, 1}},   {"press", {1, 1}},      {"release", {1, 1}},
      {"click", {1, 1}},   {"pressat", {2, 2}},  {"releaseat", {2, 2}},  {"clickat", {2, 2}},
      {"moveto", {2, 2}},  {"move", {1, 2}},     {"key", {1, 1}},        {"deactivate", {0, 0}},
      {"activate", {0, 0}}, {"clear", {0, 0}},   {"let", {3, 3}},        {"expect", {2, 5}},
      {"screenshot", {1, 1}}, {"dump-save", {1, 1}},
  };
  return table;
}

// Static, so that a whole file can be checked before any game exists. It looks only at the name
// and the count; wrong paths, numbers or check names show up when the command runs.
bool Run::known(const std::string& name, size_t args, std::string& why) {
  auto it = commandTable().find(name);
  if (it == commandTable().end()) {
    why = "unknown command \"" + name + "\"";
    return false;
  }
  if (args < it->second.first || args > it->second.second) {
    why = "\"" + name + "\" takes " + std::to_string(it->second.first) +
          (it->second.second != it->second.first ? " to " + std::to_string(it->second.second) : "") + " arguments";
    return false;
  }
  return true;
}

Clip* Run::element(const Command& c, const std::string& path, bool mustBeVisible) {
  Clip* clip = path == "GameRoot" ? game_->stage.root() : game_->root.find(path);
  if (!clip) {
    fail(c.line, path + " to exist", "no such element");
    return nullptr;
  }
  if (mustBeVisible && !clip->visibleOnStage()) {
    fail(c.line, path + " to be visible", "hidden");
    return nullptr;
  }
  return clip;
}

// Gives a property as text, or nothing for an unknown name, which the caller reports. `x` and `y`
// are the clip's own values, but `width` and `height` come from its bounds on the stage. `visible`
// is the clip's own flag, whereas `press` asks whether it is visible on the stage.
std::optional<std::string> Run::property(const Command& c, Clip& clip, const std::string& prop) {
  auto yesno = [](bool b) { return std::string(b ? "yes" : "no"); };
  if (prop == "frame") return std::to_string(clip.currentFrame());
  if (prop == "visible") return yesno(clip.visible);
  if (prop == "x") return num(clip.x);
  if (prop == "y") return num(clip.y);
  if (prop == "scaleX") return num(clip.scaleX);
  if (prop == "scaleY") return num(clip.scaleY);
  if (prop == "alpha") return num(clip.alpha);
  if (prop == "playing") return yesno(clip.isPlaying());
  if (prop == "text") return clip.text();
  if (prop == "buttonMode") return yesno(clip.buttonMode);
  if (prop == "mouseChildren") return yesno(clip.mouseChildren);
  if (prop == "filters") return std::to_string(clip.filters.size());
  if (prop == "dragging") return yesno(game_->stage.dragged() == &clip);
  if (prop == "width") return num(clip.stageBounds().width);
  if (prop == "height") return num(clip.stageBounds().height);
  return std::nullopt;
}

// Returns true even when the check fails, so the commands after a failed check still run and one
// pass can show several mismatches.
bool Run::expect(const Command& c) {
  const auto& w = c.words;
  const std::string what = w[1].text;
  // The words after the check's name; `known` guarantees at least one. `expect sound btn 2` gives
  // 2. A branch needs both its name and its count, so `expect music frame 2` does not fit the
  // music check and goes on to look for an element called `music`.
  auto argc = w.size() - 2;
  auto compareCount = [&](const std::string& label, long got, const Token& want) {
    double n = 0;
    if (!parseNumber(value(want), n)) return fail(c.line, label + " as a number", "\"" + want.text + "\"");
    if (long(n) != got) fail(c.line, label + " " + value(want), std::to_string(got));
  };
  if (what == "screen" && argc == 1) {
    compareCount("screen", game_->stage.root()->currentFrame(), w[2]);
  } else if (what == "field" && argc == 2) {
    auto field = game_->root.field(w[2].text);
    if (!field) return fail(c.line, "a field named " + w[2].text, "no such field"), true;
    std::string got = formatField(*field);
    std::string want = w[3].quoted ? "\"" + w[3].text + "\"" : value(w[3]);
    double a = 0, b = 0;
    // Equal text is enough. Otherwise an unquoted value is compared as a number with a numeric
    // field, so `0.50` matches a field of 0.5.
    bool same = got == want || (!w[3].quoted && std::holds_alternative<double>(*field) && parseNumber(want, b) &&
                                parseNumber(got, a) && std::fabs(a - b) < 1e-9);
    if (!same) fail(c.line, "field " + w[2].text + " " + want, got);
  } else if (what == "sound" && argc == 2) {
    // Every start the game asked for counts, also one the mixer had no free channel for.
    long starts = 0;
    for (const auto& st : devices_->audio.starts()) starts += st.name == w[2].text;
    compareCount("sound " + w[2].text, starts, w[3]);
  } else if (what == "music" && argc == 1) {
    bool playing = devices_->audio.isPlaying(game_->root.sound().bgChannel);
    std::string got = playing ? "playing" : "stopped";
    if (got != w[2].text) fail(c.line, "music " + w[2].text, got);
  } else if (what == "volume" && argc == 1) {
    double want = 0;
    parseNumber(value(w[2]), want);
    double got = devices_->audio.globalVolume();
    if (std::fabs(got - want) > 0.01) fail(c.line, "volume " + w[2].text, num(got));
  } else if (what == "cursor" && argc == 1) {
    std::string got = game_->stage.cursorShown() ? "shown" : "hidden";
    if (got != w[2].text) fail(c.line, "cursor " + w[2].text, got);
  } else if (what == "opened" && argc == 1) {
    // Counts from the start or from the last `clear`, which empties the list.
    compareCount("opened", long(devices_->links.opened.size()), w[2]);
  } else if (what == "opened-last" && argc == 1) {
    // The expected side is put in quotes and `nothing` is not, so with no link opened this check
    // fails whatever it asks for. `expect opened 0` tests for none.
    std::string got = devices_->links.opened.empty() ? "nothing" : "\"" + devices_->links.opened.back() + "\"";
    if (got != "\"" + w[2].text + "\"") fail(c.line, "opened-last \"" + w[2].text + "\"", got);
  } else if (what == "saved" && argc == 1) {
    compareCount("saved", long(devices_->saver.offers.size()), w[2]);
  } else if (what == "saved-last" && argc == 3) {
    const auto& offers = devices_->saver.offers;
    // Compared as text, so the sizes must be written as whole numbers: `800` can match, `800.0`
    // cannot.
    std::string want = value(w[2]) + " " + value(w[3]) + " \"" + w[4].text + "\"";
    std::string got = offers.empty() ? "nothing saved"
                                     : std::to_string(offers.back().width) + " " + std::to_string(offers.back().height) +
                                           " \"" + offers.back().name + "\"";
    if (got != want) fail(c.line, "saved-last " + want, got);
  } else if (what == "handler" && argc == 2) {
    // A stage-wide pointer handler by its name ("mousedown1"), of any event type.
    bool has = false;
    for (auto type : {PointerEventType::Press, PointerEventType::Release, PointerEventType::Click,
                      PointerEventType::Move, PointerEventType::RollOver, PointerEventType::RollOut})
      has = has || game_->stage.hasHandler(type, w[2].text);
    std::string got = has ? "yes" : "no";
    if (got != w[3].text) fail(c.line, "handler " + w[2].text + " " + w[3].text, got);
  } else if (what == "exited" && argc == 1) {
    std::string got = devices_->exit.exited ? "yes" : "no";
    if (got != w[2].text) fail(c.line, "exited " + w[2].text, got);
  } else if (argc == 2) {
    const std::string& path = w[1].text;
    const std::string& prop = w[2].text;
    std::string want = value(w[3]);
    // Handled before `element`, which would report a missing path as a failure and so make `exists
    // no` impossible to pass.
    if (prop == "exists") {
      bool exists = path == "GameRoot" || game_->root.find(path) != nullptr;
      if ((exists ? "yes" : "no") != want) fail(c.line, path + " exists " + want, exists ? "yes" : "no");
      return true;
    }
    Clip* clip = element(c, path, false);
    if (!clip) return true;
    auto got = property(c, *clip, prop);
    if (!got) {
      fail(c.line, "a property of " + path, "unknown property \"" + prop + "\"");
      return true;
    }
    static const std::set<std::string> kNumeric = {"x", "y", "scaleX", "scaleY", "alpha", "width", "height"};
    // Positions, scales, alpha and sizes may differ by up to 0.01: with 100 expected, 100.004
    // passes and 100.02 fails. Other properties, `frame` among them, must match as text.
    if (kNumeric.count(prop)) {
      double a = 0, b = 0;
      if (!parseNumber(want, b)) fail(c.line, path + " " + prop + " as a number", "\"" + want + "\"");
      else if (parseNumber(*got, a) && std::fabs(a - b) <= 0.01) return true;
      else fail(c.line, path + " " + prop + " " + want, *got);
    } else if (*got != want) {
      fail(c.line, path + " " + prop + (prop == "text" ? " \"" + want + "\"" : " " + want),
           prop == "text" ? "\"" + *got + "\"" : *got);
    }
  } else {
    fail(c.line, "a known check", "expect " + what);
  }
  return true;
}

// Returns false in three cases: a command that needs a game before `start`, a second `start`, and
// content without a root. Each has been reported by then. After any other failure the script goes
// on.
bool Run::run(const Command& c) {
  const auto& w = c.words;
  const std::string& cmd = w[0].text;
  auto number = [&](size_t i, double& out) {
    if (parseNumber(value(w[i]), out)) return true;
    fail(c.line, cmd + " to get a number", "\"" + w[i].text + "\"");
    return false;
  };
  if (cmd == "setting" || cmd == "screen" || cmd == "seed") {
    // The game receives the settings and the seed when it is built, so later changes are refused;
    // the script itself continues.
    if (game_) return fail(c.line, cmd + " before start", "a running game"), true;
    if (cmd == "setting" && !settings_.set(w[1].text, w[2].text)) fail(c.line, "a known setting", w[1].text);
    double a = 0, b = 0;
    if (cmd == "screen" && number(1, a) && number(2, b)) {
      // Zero and negative sizes become 1. The size is used only for screenshots.
      screenW_ = std::max(1, int(a));
      screenH_ = std::max(1, int(b));
    }
    if (cmd == "seed" && number(1, a)) seed_ = uint32_t(a);
    return true;
  }
  if (cmd == "start") {
    if (game_) return fail(c.line, "one start", "a second start"), false;
    devices_ = std::make_unique<HeadlessDevices>();
    // Lengths are declared before the game is built, so the recorder knows them before any sound
    // can start.
    for (auto& [name, seconds] : soundLengths()) devices_->audio.declare(name, seconds);
    game_ = std::make_unique<Game>(
        Devices{devices_->audio, devices_->links, devices_->saver, devices_->exit}, settings_, seed_);
    // The content must be in the library before `launch`, which needs the GameRoot symbol from it.
    // Each loading error fails the scenario, but the game is still launched if that symbol is
    // there.
    LoadReport report = loadContent(game_->library);
    for (auto& e : report.errors) fail(c.line, "content that loads", e);
    if (!game_->root.launch()) return fail(c.line, "a GameRoot symbol in the content", "none"), false;
    return true;
  }
  if (!needStarted(c)) return false;
  Stage& stage = game_->stage;
  double a = 0, b = 0;
  if (cmd == "wait") {
    if (number(1, a)) stage.advance(a);
    syncAudio();
  } else if (cmd == "frames") {
    if (number(1, a)) stage.clock().advanceFrames(int(a));
    syncAudio();
  } else if (cmd == "press" || cmd == "release" || cmd == "click") {
    Clip* clip = element(c, w[1].text, true);
    if (!clip) return true;
    // The point is worked out before any event goes out, because handlers may change the stage. A
    // click thus presses and releases at the same point, and the clip is not touched again.
    Point p = clip->stageBounds().centre();
    pointerTo(p);
    if (cmd != "release") stage.pointerDown(p);
    if (cmd != "press") stage.pointerUp(p);
    syncAudio();
  } else if (cmd == "pressat" || cmd == "releaseat" || cmd == "clickat" || cmd == "moveto") {
    if (!number(1, a) || !number(2, b)) return true;
    Point p{a, b};
    // `moveto` sends its move even when the pointer is already there; the other three move only if
    // they have to.
    if (cmd == "moveto") stage.pointerMove(p);
    else pointerTo(p);
    if (cmd == "pressat" || cmd == "clickat") stage.pointerDown(p);
    if (cmd == "releaseat" || cmd == "clickat") stage.pointerUp(p);
    syncAudio();
  } else if (cmd == "move") {
    Clip* clip = element(c, w[1].text, false);
    if (!clip) return true;
    double n = 1;
    if (w.size() > 2 && !number(2, n)) return true;
    Point centre = clip->stageBounds().centre();
    Point right{centre.x + 1, centre.y};
    // Alternate between the centre and one unit to its right, so that every move is a real one.
    bool toRight = stage.pointer().x == centre.x && stage.pointer().y == centre.y;
    for (long i = 0; i < long(n); ++i) {
      stage.pointerMove(toRight ? right : centre);
      toRight = !toRight;
    }
    syncAudio();
  } else if (cmd == "key") {
    if (w[1].text != "back") fail(c.line, "key back", "key " + w[1].text);
    else stage.keyBack();
  } else if (cmd == "deactivate" || cmd == "activate") {
    stage.setActive(cmd == "activate");
  } else if (cmd == "clear") {
    // Empties the records only; the game and the saved `let` values stay as they are.
    devices_->audio.clear();
    devices_->links.opened.clear();
    devices_->saver.offers.clear();
  } else if (cmd == "let") {
    Clip* clip = element(c, w[2].text, false);
    if (!clip) return true;
    auto v = property(c, *clip, w[3].text);
    if (!v) fail(c.line, "a property of " + w[2].text, "unknown property \"" + w[3].text + "\"");
    else lets_[w[1].text] = *v;
  } else if (cmd == "expect") {
    return expect(c);
  } else if (cmd == "screenshot") {
    std::string error;
    if (!writeScreenshot(stage, screenW_, screenH_, w[1].text, error)) fail(c.line, "a screenshot in " + w[1].text, error);
  } else if (cmd == "dump-save") {
    const auto& offers = devices_->saver.offers;
    if (offers.empty()) return fail(c.line, "a saved picture to dump", "none saved"), true;
    std::ofstream f(w[1].text, std::ios::binary);
    f.write(reinterpret_cast<const char*>(offers.back().bytes.data()), std::streamsize(offers.back().bytes.size()));
    // One test after the write also covers a file that could not be opened, since the stream stays
    // failed.
    if (!f) fail(c.line, "the picture written to " + w[1].text, "a write error");
  }
  return true;
}

}  // namespace

// Every bad line is reported, not just the first, and one is enough to keep the whole file from
// running. Line numbers count blank and comment lines too. A file without commands passes.
ScenarioOutcome runScenarioFile(const std::string& path, std::ostream& out) {
  std::ifstream in(path);
  if (!in) {
    out << path << ": cannot be read\n";
    return ScenarioOutcome::Unusable;
  }
  std::vector<Command> commands;
  std::string line, error;
  bool usable = true;
  for (int n = 1; std::getline(in, line); ++n) {
    Command c{n, {}};
    if (!tokenize(line, c.words, error)) {
      out << path << ":" << n << ": " << error << "\n";
      usable = false;
      continue;
    }
    if (c.words.empty()) continue;
    if (!Run::known(c.words[0].text, c.words.size() - 1, error)) {
      out << path << ":" << n << ": " << error << "\n";
      usable = false;
      continue;
    }
    commands.push_back(std::move(c));
  }
  if (!usable) return ScenarioOutcome::Unusable;
  Run run(path, out);
  for (const auto& c : commands)
    if (!run.run(c)) break;
  return run.failed() ? ScenarioOutcome::Failed : ScenarioOutcome::Passed;
}

// Gives 2 if any file was unusable, else 1 if any failed, else 0. An unusable file also counts as
// failed in the printed totals.
int runScenarios(const std::vector<std::string>& paths, std::ostream& out) {
  int passed = 0, failed = 0;
  bool unusable = false;
  for (const auto& p : paths) {
    auto outcome = runScenarioFile(p, out);
    if (outcome == ScenarioOutcome::Passed) ++passed;
    else ++failed;
    if (outcome == ScenarioOutcome::Unusable) unusable = true;
  }
  out << passed << " passed, " << failed << " failed\n";
  return unusable ? 2 : failed > 0 ? 1 : 0;
}

}  // namespace plum
