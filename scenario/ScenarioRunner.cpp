/*
 * Runs text scenarios against the game on headless devices and turns the results into an exit
 * code. A file is read whole first, with its includes spliced in and each command checked against
 * the command tables, so one bad line keeps all of its commands from running. The commands then
 * run in order on one ScenarioContext, which holds the devices, the game once started, and the
 * failure and skip counts that decide the outcome.
 */
#include <filesystem>
#include <fstream>
#include <optional>

#include "ScenarioContext.h"
#include "content/sounds/Synth.h"

namespace plum {

// Splits a line into words. A # starts a comment only where a word would begin, so a#b stays one
// word. A blank line gives true with no words, which readCommands skips.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '\\' && i < line.size()) {
          // Other escaped characters stand for themselves, as \" does for a quote. A backslash
          // ending the line is kept as text.
          char e = line[i++];
          t.text += e == 'n' ? '\n' : e;  // \n is a line break
        } else if (d == '"') {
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

std::string scenarioNumber(double d) { return formatNumber(d); }

bool parseScenarioNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole text must be used up: 12.5 passes, 12px does not. A failed parse can still change
  // out.
  return end && *end == '\0';
}

void ScenarioContext::fail(int line, const std::string& expected, const std::string& got) {
  out_ << file_ << ":" << line << ": expected " << expected << ", got " << got << "\n";
  failed_ = true;
}

void ScenarioContext::skipPixels(const Command& c) {
  out_ << file_ << ":" << c.line << ": skipped: no pixels on this build\n";
  ++pixelsSkipped_;
}

// An unquoted $name gives what lets holds for name; an unknown name, or a lone $, comes back as
// written.
std::string ScenarioContext::value(const Token& t) const {
  if (!t.quoted && t.text.size() > 1 && t.text[0] == '$') {
    auto it = lets.find(t.text.substr(1));
    if (it != lets.end()) return it->second;
  }
  return t.text;
}

bool ScenarioContext::number(const Command& c, size_t index, double& out) {
  if (parseScenarioNumber(value(c.words[index]), out)) return true;
  fail(c.line, c.words[0].text + " to get a number", "\"" + c.words[index].text + "\"");
  return false;
}

// Needs a started game. GameRoot names the stage's root itself; other paths are looked up from
// game_->root. Null means the failure is already reported.
Clip* ScenarioContext::element(const Command& c, const std::string& path, bool mustBeVisible) {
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

void ScenarioContext::syncAudio() {
  if (game_) devices_->audio.advanceTo(game_->stage.clock().now());
}

namespace {
// The length of each of the game's sounds, so that recorded channels end when a player's would.
const std::vector<std::pair<std::string, double>>& soundLengths() {
  // Built once, on first use, since each length is found by synthesizing the sound.
  static const auto lengths = [] {
    std::vector<std::pair<std::string, double>> out;
    for (auto name : soundNames()) out.emplace_back(std::string(name), synthesizeSound(name).seconds());
    return out;
  }();
  return lengths;
}
}  // namespace

void ScenarioContext::startGame() {
  // The devices come first because the game is built on them, and the sound lengths are declared
  // before it exists. The startHooks also run before there is a game, the beforeLaunch hooks once
  // there is one.
  devices_ = std::make_unique<HeadlessDevices>();
  // The checks read the last saved picture's bytes only (and how many were saved).
  devices_->saver.keepBytesOfLatest(1);
  for (auto& [name, seconds] : soundLengths()) devices_->audio.declare(name, seconds);
  for (auto& hook : scenarioTables().startHooks) hook(*this);
  game_ = std::make_unique<Game>(stations_, devices_->devices(), settings, seed);
  for (auto& hook : beforeLaunch) hook(*this);
}

const ScenarioCommand* ScenarioTables::command(const std::string& name) const {
  for (auto& c : commands)
    if (c.name == name) return &c;
  return nullptr;
}
const ScenarioCheck* ScenarioTables::check(const std::string& what) const {
  for (auto& c : checks)
    if (c.what == what) return &c;
  return nullptr;
}
const ScenarioProperty* ScenarioTables::property(const std::string& name) const {
  for (auto& p : properties)
    if (p.name == name) return &p;
  return nullptr;
}

const ScenarioTables& scenarioTables() {
  static const ScenarioTables tables = [] {
    ScenarioTables t;
    addPlayCommands(t);
    addChecks(t);
    addStylingChecks(t);
    addNetCommands(t);
    addPromoChecks(t);
    addMakeoverChecks(t);
    addAlbumCommands(t);
    return t;
  }();
  return tables;
}

namespace {

// Expects at least one word. Only the name and the argument count are checked here, not what the
// arguments say.
bool validate(const Command& c, std::string& why) {
  const auto& tables = scenarioTables();
  const ScenarioCommand* cmd = tables.command(c.words[0].text);
  if (!cmd) {
    why = "unknown command \"" + c.words[0].text + "\"";
    return false;
  }
  size_t args = c.words.size() - 1;
  if (args < cmd->minArgs || args > cmd->maxArgs) {
    why = "\"" + cmd->name + "\" takes " + std::to_string(cmd->minArgs) +
          (cmd->maxArgs != cmd->minArgs ? " to " + std::to_string(cmd->maxArgs) : "") + " arguments";
    return false;
  }
  return true;
}

void runCommand(ScenarioContext& ctx, const Command& c) {
  // Dereferenced without a check because readCommands keeps only commands that validate() found.
  const ScenarioCommand& cmd = *scenarioTables().command(c.words[0].text);
  if (cmd.when == ScenarioCommand::When::BeforeStart && ctx.game()) {
    ctx.fail(c.line, cmd.name + " before start", "a running game");
    return;
  }
  if (cmd.when == ScenarioCommand::When::Started && !ctx.game()) {
    ctx.fail(c.line, "start before " + cmd.name, "no game running");
    // Without a game the later commands would fail in turn, so the run ends here; a command that
    // comes too late, above, only fails.
    ctx.abandon();
    return;
  }
  if (ctx.expansions.empty()) return cmd.run(ctx, c);
  // The search goes on after the inserted text, so a value holding its own word still ends: with N
  // as NN, aN becomes aNN and the search resumes at 3. Each pair works on the result of those
  // before it, so a later word can match inside an earlier value.
  Command expanded = c;
  for (Token& t : expanded.words)
    for (const auto& [word, value] : ctx.expansions)
      for (size_t at = t.text.find(word); at != std::string::npos; at = t.text.find(word, at + value.size()))
        t.text.replace(at, word.size(), value);
  cmd.run(ctx, expanded);
}

// The included file's name from an `#include FILE` line, or nullopt for any other line.
std::optional<std::string> includedFile(const std::string& line) {
  static const std::string kInclude = "#include";
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line.compare(start, kInclude.size(), kInclude) != 0) return std::nullopt;
  size_t name = line.find_first_not_of(" \t\r", start + kInclude.size());
  if (name == start + kInclude.size()) return std::nullopt;  // "#included" is a comment
  // For "#include a.txt" name is 9 and end is 13, giving the 5 characters of a.txt. Quotes, or a #
  // after the name, would stay part of it.
  size_t end = line.find_last_not_of(" \t\r");
  return name == std::string::npos ? std::string() : line.substr(name, end + 1 - name);
}

// Reads the commands of `path` into `commands`, those of the files it includes in their places.
// False after reporting every unusable line.
bool readCommands(const std::string& path, int depth, std::vector<Command>& commands, std::ostream& out) {
  std::ifstream in(path);
  if (!in) {
    out << path << ": cannot be read\n";
    return false;
  }
  std::string line, error;
  bool usable = true;
  for (int n = 1; std::getline(in, line); ++n) {
    if (auto included = includedFile(line)) {
      if (included->empty()) {
        out << path << ":" << n << ": #include names no file\n";
        usable = false;
      } else if (depth >= kMaxIncludeDepth) {
        // The first file is at depth 0. This limit also stops a file that includes itself.
        out << path << ":" << n << ": includes nest deeper than " << kMaxIncludeDepth << "\n";
        usable = false;
      } else {
        std::string file = (std::filesystem::path(path).parent_path() / *included).string();
        // The call stands before usable so that the included file's bad lines are reported even
        // after an earlier error.
        usable = readCommands(file, depth + 1, commands, out) && usable;
      }
      continue;
    }
    Command c{n, {}, path};
    if (!tokenize(line, c.words, error) || (!c.words.empty() && !validate(c, error))) {
      out << path << ":" << n << ": " << error << "\n";
      usable = false;
      continue;
    }
    if (!c.words.empty()) commands.push_back(std::move(c));
  }
  return usable;
}

}  // namespace

ScenarioOutcome runScenarioFile(const StationList& stations, const std::string& path, std::ostream& out) {
  std::vector<Command> commands;
  if (!readCommands(path, 0, commands, out)) return ScenarioOutcome::Unusable;
  ScenarioContext ctx(stations, path, out);
  for (const auto& c : commands) {
    ctx.setFile(c.file);
    runCommand(ctx, c);
    if (ctx.abandoned()) break;
  }
  if (ctx.pixelsSkipped() > 0)
    out << path << ": " << ctx.pixelsSkipped() << " skipped: no pixels on this build, " << ctx.checksRun()
        << " checks run\n";
  if (ctx.failed()) return ScenarioOutcome::Failed;
  // With no failure and no check run, the skipped pixel commands would otherwise count as a pass
  // that proved nothing.
  if (ctx.pixelsSkipped() > 0 && ctx.checksRun() == 0) {
    out << path << ": not run on this build: every check it has reads pixels\n";
    return ScenarioOutcome::NotChecked;
  }
  return ScenarioOutcome::Passed;
}

int runScenarios(const StationList& stations, const std::vector<std::string>& paths, std::ostream& out) {
  int passed = 0, failed = 0, notChecked = 0;
  bool unusable = false;
  for (const auto& p : paths) {
    auto outcome = runScenarioFile(stations, p, out);
    if (outcome == ScenarioOutcome::Passed) ++passed;
    else if (outcome == ScenarioOutcome::NotChecked) ++notChecked;
    else ++failed;
    // An unusable file also counts as failed, but its code wins: one passed and one unusable file
    // return 2, not 1.
    if (outcome == ScenarioOutcome::Unusable) unusable = true;
  }
  out << passed << " passed, " << failed << " failed";
  if (notChecked > 0) out << ", " << notChecked << " skipped";
  out << "\n";
  return unusable ? 2 : failed > 0 ? 1 : notChecked > 0 ? kScenariosNotChecked : 0;
}

}  // namespace plum
