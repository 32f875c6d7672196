// The scenario language itself: tokens, and the runner's verdicts on unusable files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scenario/Scenario.h"

namespace plum {
namespace {

TEST(ScenarioLanguageTest, TokensSplitOnSpacesWithQuotesAndEscapes) {
  struct Case { const char* line; std::vector<std::string> words; };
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
    ASSERT_TRUE(tokenize(c.line, tokens, error)) << c.line;
    std::vector<std::string> words;
    for (auto& t : tokens) words.push_back(t.text);
    EXPECT_EQ(words, c.words) << c.line;
  }
  std::vector<Token> tokens;
  std::string error;
  EXPECT_FALSE(tokenize(R"(expect x text "open)", tokens, error));
}

class ScenarioFileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    auto path = std::filesystem::temp_directory_path() / ("plum-scn-" + std::to_string(::getpid()) + name);
    std::ofstream(path) << text;
    files_.push_back(path);
    return path.string();
  }
  void TearDown() override {
    for (auto& f : files_) std::filesystem::remove(f);
  }
  std::vector<std::filesystem::path> files_;
};

TEST_F(ScenarioFileTest, UnknownCommandsAndUnreadableFilesExitWithTwo) {
  std::ostringstream out;
  std::string bad = write("bad.scn", "start\njump GameRoot\n");
  EXPECT_EQ(runScenarios({bad}, out), 2);
  EXPECT_NE(out.str().find(":2: unknown command \"jump\""), std::string::npos) << out.str();
  std::ostringstream out2;
  EXPECT_EQ(runScenarios({"/nonexistent/x.scn"}, out2), 2);
  EXPECT_NE(out2.str().find("0 passed, 1 failed"), std::string::npos) << out2.str();
}

TEST_F(ScenarioFileTest, AFailedCheckPrintsExpectedAndGotAndExitsWithOne) {
  std::ostringstream out;
  std::string good = write("good.scn", "start\nexpect screen 1\n");
  std::string failing = write("fail.scn", "start\nexpect screen 3\nexpect nosuch/clip frame 1\n");
  EXPECT_EQ(runScenarios({good, failing}, out), 1);
  EXPECT_NE(out.str().find(failing + ":2: expected screen 3, got 1"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(failing + ":3: expected nosuch/clip to exist"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("1 passed, 1 failed"), std::string::npos) << out.str();
}

TEST_F(ScenarioFileTest, CommandsBeforeStartAreRefused) {
  std::ostringstream out;
  std::string early = write("early.scn", "press playBut\n");
  EXPECT_EQ(runScenarios({early}, out), 1);
  EXPECT_NE(out.str().find("expected start before press"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace plum
