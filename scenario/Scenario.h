#pragma once
// Scenario files: a player's session written down (press, move, wait, expect) and run headless
// against the whole game. One command a line; '#' starts a comment; a token with spaces is
// written in double quotes (\" and \\ inside).

#include <ostream>
#include <string>
#include <vector>

namespace plum {

struct Token {
  std::string text;
  bool quoted = false;
};

struct Command {
  int line = 0;
  std::vector<Token> words;  // words[0] is the command
};

/// Splits one line into tokens; false (with `error` set) for an unterminated quote.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error);

enum class ScenarioOutcome { Passed, Failed, Unusable };

/// Runs one scenario file; prints one line per failed check ("FILE:LINE: expected …, got …").
/// Unusable: the file cannot be read or holds an unknown command (nothing is run then).
ScenarioOutcome runScenarioFile(const std::string& path, std::ostream& out);

/// Runs every file, prints "N passed, N failed" counting files, and returns the exit status:
/// 0 all passed, 1 a check failed, 2 a file could not be read or had an unknown command.
int runScenarios(const std::vector<std::string>& paths, std::ostream& out);

}  // namespace plum
