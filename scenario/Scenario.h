#pragma once
// Scenario files: a player's session written down (press, move, wait, expect) and run headless
// against the whole game. One command a line; '#' starts a comment; a token with spaces is
// written in double quotes (\" and \\ inside). A line `#include FILE` stands for the commands of
// FILE (found beside the including file), so a walk that many files share is written once.

#include <ostream>
#include <string>
#include <vector>

namespace plum {

struct StationList;

struct Token {
  std::string text;
  bool quoted = false;
};

struct Command {
  int line = 0;
  std::vector<Token> words;  // words[0] is the command
  std::string file;          // the file the line is in (an included one for its commands)
};

/// How deep `#include` may nest; deeper (an include cycle) makes the file unusable.
inline constexpr int kMaxIncludeDepth = 8;

/// Splits one line into tokens; false (with `error` set) for an unterminated quote.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error);

enum class ScenarioOutcome { Passed, Failed, Unusable, NotChecked };

/// Runs one scenario file; prints one line per failed check ("FILE:LINE: expected …, got …").
/// Unusable: the file (or one it includes) cannot be read or holds an unknown command, or the
/// includes nest too deep (nothing is run then). On a build that paints no pixels, each pixel
/// check and screenshot prints "FILE:LINE: skipped: no pixels on this build" and the file ends
/// with their count; NotChecked: every check the file has reads pixels, so it passed nothing.
/// Each `start` makes a game of `stations`.
ScenarioOutcome runScenarioFile(const StationList& stations, const std::string& path, std::ostream& out);

/// The exit status when no file failed but some checked nothing on this build.
inline constexpr int kScenariosNotChecked = 3;

/// Runs every file, prints "N passed, N failed" counting files (", N skipped" after it for files
/// that checked nothing), and returns the exit status: 0 all passed, 1 a check failed, 2 a file
/// could not be read or had an unknown command, kScenariosNotChecked a file checked nothing.
int runScenarios(const StationList& stations, const std::vector<std::string>& paths, std::ostream& out);

}  // namespace plum
