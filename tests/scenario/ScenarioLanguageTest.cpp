// The scenario language itself: tokens, and the runner's verdicts on unusable files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Stations.h"
#include "scenario/Scenario.h"
#include "scenario/ScenarioContext.h"

namespace plum {
namespace {

// Checks how a scenario line is cut into words, then runs whole scenario files and judges the
// runner by its exit status and printed report. The file tests write small scripts to the
// temporary folder, pass their paths to runScenarios with a string stream, and search that stream
// for the expected messages. Status 0 means passed, 1 a failed check or a refused command, 2 a
// file that cannot be used, and kScenariosNotChecked a file whose checks were all skipped. The
// last test drives a ScenarioContext directly to see which saved pictures keep their bytes.
TEST(ScenarioLanguageTest, TokensSplitOnSpacesWithQuotesAndEscapes) {
  struct Case { const char* line; std::vector<std::string> words; };
  // The raw literals hand tokenize the backslashes as typed, so the two characters \n in the last
  // input must come out as one real newline. A pair of quotes with nothing between them still
  // makes a word, which lets a script compare a field with empty text.
  const Case cases[] = {
      {"press  nextBut   # a comment", {"press", "nextBut"}},
      {R"(expect alertMC/titleTxt1 text "Leave the \"game\"?")", {"expect", "alertMC/titleTxt1", "text", R"(Leave the "game"?)"}},
      {R"(setting devSearchString "a \\ b")", {"setting", "devSearchString", R"(a \ b)"}},
      {"   # only a comment", {}},
      {R"(expect field moreGamesUrl "")", {"expect", "field", "moreGamesUrl", ""}},
      {R"(serve /feed.txt "a|b\nc")", {"serve", "/feed.txt", "a|b\nc"}},
  };
  for (const auto& c : cases) {
    std::vector<Token> tokens;
    std::string error;
    // A line holding only a comment is a success with no words, not an error, so the return value
    // alone does not say there is a command to run.
    ASSERT_TRUE(tokenize(c.line, tokens, error)) << c.line;
    std::vector<std::string> words;
    for (auto& t : tokens) words.push_back(t.text);
    EXPECT_EQ(words, c.words) << c.line;
  }
  std::vector<Token> tokens;
  std::string error;
  // A quote left open is refused rather than closed at the end of the line.
  EXPECT_FALSE(tokenize(R"(expect x text "open)", tokens, error));
}

// Every script lands in the same folder, so one can include another by its bare file name. The
// process id in the name keeps test processes running side by side from overwriting each other's
// files.
class ScenarioFileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    auto path = std::filesystem::temp_directory_path() / ("plum-scn-" + std::to_string(::getpid()) + name);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the runner opens the path. Writing the same name again replaces the old text.
    std::ofstream(path) << text;
    files_.push_back(path);
    return path.string();
  }
  void TearDown() override {
    // Removing a path that does not exist is no error, so a name written several times, or a
    // screenshot never made, may stay in the list.
    for (auto& f : files_) std::filesystem::remove(f);
  }
  std::vector<std::filesystem::path> files_;
};

TEST_F(ScenarioFileTest, UnknownCommandsAndUnreadableFilesExitWithTwo) {
  std::ostringstream out;
  std::string bad = write("bad.scn", "start\njump GameRoot\n");
  EXPECT_EQ(runScenarios(gameStations(), {bad}, out), 2);
  EXPECT_NE(out.str().find(":2: unknown command \"jump\""), std::string::npos) << out.str();
  std::ostringstream out2;
  EXPECT_EQ(runScenarios(gameStations(), {"/nonexistent/x.scn"}, out2), 2);
  // An unreadable file counts as failed in the summary, though the exit status is 2 and not 1.
  EXPECT_NE(out2.str().find("0 passed, 1 failed"), std::string::npos) << out2.str();
}

TEST_F(ScenarioFileTest, AFailedCheckPrintsExpectedAndGotAndExitsWithOne) {
  std::ostringstream out;
  std::string good = write("good.scn", "start\nexpect screen 1\n");
  std::string failing = write("fail.scn", "start\nexpect screen 3\nexpect nosuch/clip frame 1\n");
  EXPECT_EQ(runScenarios(gameStations(), {good, failing}, out), 1);
  EXPECT_NE(out.str().find(failing + ":2: expected screen 3, got 1"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(failing + ":3: expected nosuch/clip to exist"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("1 passed, 1 failed"), std::string::npos) << out.str();
}

TEST_F(ScenarioFileTest, AnIncludedFileRunsInItsPlaceAndReportsItsOwnLines) {
  std::string walk = write("walk.scn", "# the walk\nclick playBut\nexpect screen 3\n");
  std::string walkName = std::filesystem::path(walk).filename().string();
  std::ostringstream out;
  // The click in the included file leads from screen 1 to screen 2, so its own check for screen 3
  // fails while the check for screen 2 after it passes. The last line shows that a longer word
  // beginning with #include is an ordinary comment.
  std::string file = write("includes.scn", "start\n#include " + walkName + "\nexpect screen 2\n#included is a comment\n");
  EXPECT_EQ(runScenarios(gameStations(), {file}, out), 1);
  EXPECT_NE(out.str().find(walk + ":3: expected screen 3, got 2"), std::string::npos)
      << "the included click ran, and its failed check names its own file and line: " << out.str();
  EXPECT_EQ(out.str().find(file + ":"), std::string::npos) << "the including file's own check passed: " << out.str();
}

TEST_F(ScenarioFileTest, MissingOrEndlessIncludesMakeTheFileUnusable) {
  struct Case {
    const char* what;
    std::string text;
    const char* report;
  } cases[] = {
      {"a missing file", "start\n#include no-such-walk.scn\n", "no-such-walk.scn: cannot be read"},
      {"no file named", "start\n#include   \n", ":2: #include names no file"},
      {"an unknown command inside", "#include " + std::filesystem::path(write("badwalk.scn", "jump\n")).filename().string() + "\n",
       "badwalk.scn:1: unknown command"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(runScenarios(gameStations(), {write("case.scn", c.text)}, out), 2) << c.what;
    EXPECT_NE(out.str().find(c.report), std::string::npos) << c.what << ": " << out.str();
  }
  // Written empty first to learn its full name, process id included; the second stream then
  // replaces the content with an include of that very name.
  std::string loop = write("loop.scn", "");
  std::ofstream(loop) << "start\n#include " << std::filesystem::path(loop).filename().string() << "\n";
  std::ostringstream out;
  EXPECT_EQ(runScenarios(gameStations(), {loop}, out), 2) << "a file including itself ends, unusable";
  EXPECT_NE(out.str().find("includes nest deeper than"), std::string::npos) << out.str();
}

TEST_F(ScenarioFileTest, CommandsBeforeStartAreRefused) {
  std::ostringstream out;
  std::string early = write("early.scn", "press playBut\n");
  // The status is 1, not 2: press is a known command, so the file is usable and fails only when
  // run.
  EXPECT_EQ(runScenarios(gameStations(), {early}, out), 1);
  EXPECT_NE(out.str().find("expected start before press"), std::string::npos) << out.str();
}

// Where the build paints pixels they are checked (the magenta corner fails); where it does not,
// each pixel command is reported as skipped and counted, the rest runs, and a file whose every
// check reads pixels is never a pass.
TEST_F(ScenarioFileTest, PixelCommandsRunOrAreReportedAsSkipped) {
  const std::string shot = (std::filesystem::temp_directory_path() / ("plum-scn-" + std::to_string(::getpid()) + ".png")).string();
  // Listed by hand because the runner, not write(), creates this file.
  files_.push_back(shot);
  struct Case {
    const char* what;
    std::string text;
    int withPixels, withoutPixels;       // exit status
    std::vector<std::string> reportWithout;  // lines printed where there are no pixels
  };
  // In the second case the screenshot and the pixel check make 2 skipped and the screen check is
  // the 1 run, so without pixels the file passes with 0. The first has no check left to run and
  // gets the third count in its summary. The newline ending the other two summaries proves that no
  // skipped count follows there.
  const Case cases[] = {
      {"only pixel checks", "start\nexpect GameRoot pixel 0 0 FF00FF\n", 1, kScenariosNotChecked,
       {":2: skipped: no pixels on this build", ": 1 skipped: no pixels on this build, 0 checks run",
        ": not run on this build: every check it has reads pixels", "0 passed, 0 failed, 1 skipped"}},
      {"pixels among other checks", "start\nexpect screen 1\nscreenshot " + shot + "\nexpect GameRoot pixel 0 0 FF00FF\n", 1, 0,
       {":3: skipped: no pixels on this build", ":4: skipped: no pixels on this build",
        ": 2 skipped: no pixels on this build, 1 checks run", "1 passed, 0 failed\n"}},
      {"a failing check beside skipped pixels", "start\nexpect screen 3\nexpect GameRoot pixel 0 0 FF00FF\n", 1, 1,
       {":2: expected screen 3, got 1", ":3: skipped: no pixels on this build", "0 passed, 1 failed\n"}},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    int status = runScenarios(gameStations(), {write("pixels.scn", c.text)}, out);
    if (kScenarioPixels) {
      EXPECT_EQ(status, c.withPixels) << c.what << ": " << out.str();
      // Holds for the third case too, where the screen check has already failed on the line
      // before.
      EXPECT_NE(out.str().find("pixel 0 0 FF00FF, got"), std::string::npos) << c.what << ": the pixel was read: " << out.str();
      EXPECT_EQ(out.str().find("skipped"), std::string::npos) << c.what << ": " << out.str();
      continue;
    }
    EXPECT_EQ(status, c.withoutPixels) << c.what << ": " << out.str();
    for (const std::string& line : c.reportWithout)
      EXPECT_NE(out.str().find(line), std::string::npos) << c.what << ": no \"" << line << "\" in " << out.str();
    EXPECT_FALSE(std::filesystem::exists(shot)) << c.what << ": no screenshot is written without pixels";
  }
}

// The saved picture's pixel is read from the file offered to the save dialog: a check that fails
// plainly when nothing was saved, and is skipped like every pixel check where there are none.
TEST_F(ScenarioFileTest, TheSavedPicturesPixelIsAPixelCheck) {
  std::ostringstream out;
  int status =
      runScenarios(gameStations(), {write("saved.scn", "start\nexpect screen 1\nexpect saved-pixel 0 0 FF00FF\n")}, out);
  if (kScenarioPixels) {
    EXPECT_EQ(status, 1) << out.str();
    EXPECT_NE(out.str().find(":3: expected a saved picture, got nothing saved"), std::string::npos) << out.str();
  } else {
    // The screen check did run, so the file passes instead of ending as not checked.
    EXPECT_EQ(status, 0) << out.str();
    EXPECT_NE(out.str().find(":3: skipped: no pixels on this build"), std::string::npos) << out.str();
  }
}

// A run that saves often holds the last picture's bytes only: the checks read no other. How
// many were saved, and each one's size and name, are still known.
TEST(ScenarioRunnerTest, OnlyTheLastSavedPictureKeepsItsBytes) {
  std::ostringstream out;
  ScenarioContext ctx(gameStations(), "saves.scn", out);
  ctx.startGame();
  RecordingSaver& saver = ctx.devices().saver;
  // Each offer is 1000 bytes of its own number, so the bytes that remain tell which picture they
  // came from.
  for (uint8_t n = 1; n <= 3; ++n) saver.offer(std::vector<uint8_t>(1000, n), 800, 600, "Plum Twist.jpg");
  ASSERT_EQ(saver.offers.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    // Capacity, not size: a vector that is merely cleared may still hold its memory.
    EXPECT_EQ(saver.offers[i].bytes.capacity(), 0u) << "offer " << i + 1 << " still holds its bytes";
    EXPECT_EQ(saver.offers[i].width, 800);
    EXPECT_EQ(saver.offers[i].name, "Plum Twist.jpg");
  }
  EXPECT_EQ(saver.offers.back().bytes, std::vector<uint8_t>(1000, 3));

  // Where every offer is kept (the unit tests' own recorder), keeping fewer drops the older ones.
  RecordingSaver all;
  for (uint8_t n = 1; n <= 3; ++n) all.offer({n}, 800, 600, "Plum Twist.jpg");
  EXPECT_EQ(all.offers[0].bytes, std::vector<uint8_t>{1});
  // Takes effect at once on offers already recorded: of three, the first loses its bytes but keeps
  // its place, so the second is still at index 1.
  all.keepBytesOfLatest(2);
  EXPECT_TRUE(all.offers[0].bytes.empty());
  EXPECT_EQ(all.offers[1].bytes, std::vector<uint8_t>{2});
}

}  // namespace
}  // namespace plum
