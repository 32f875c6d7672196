// Where the game finds its content: installed beside its binary, else the source tree; and the
// privacy notice it ships.

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shell/Game.h"

namespace plum {
namespace {

namespace fs = std::filesystem;

class ContentDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("plum-content-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "usr/bin");
    std::ofstream(root_ / "usr/bin/plum-twist") << "";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(ContentDirTest, TheInstalledFolderWinsOnlyWhenItHoldsTheSymbolFiles) {
  const fs::path exe = root_ / "usr/bin/plum-twist", builtIn = "/src/content";
  EXPECT_EQ(findContentDir(exe, "../share/plum-twist", builtIn), builtIn) << "nothing installed";
  fs::create_directories(root_ / "usr/share/plum-twist/art");
  EXPECT_EQ(findContentDir(exe, "../share/plum-twist", builtIn), builtIn) << "no symbol files";
  fs::create_directories(root_ / "usr/share/plum-twist/library");
  EXPECT_EQ(findContentDir(exe, "../share/plum-twist", builtIn), root_ / "usr/share/plum-twist");
  EXPECT_EQ(findContentDir({}, "../share/plum-twist", builtIn), builtIn) << "the binary's place unknown";
}

TEST(PrivacyNoticeTest, TheLinkNamesAPageThatReadsOffline) {
  const std::string link = privacyPageLink();
  const fs::path page = contentDir() / "privacy.html";
  EXPECT_EQ(link, "file://" + page.string());
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_file(page.c_str());
  ASSERT_TRUE(parsed) << page << ": " << parsed.description();
  EXPECT_FALSE(std::string(doc.select_node("/html/head/title").node().child_value()).empty());
  // Nothing on the page reaches out: no script, no picture, style sheet or frame from elsewhere.
  EXPECT_FALSE(doc.select_node("//script"));
  EXPECT_FALSE(doc.select_node("//*[@src or @href]"));
}

}  // namespace
}  // namespace plum
