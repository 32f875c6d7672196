// The desktop save dialog: the chosen file written whole, cancel changing nothing, and the
// pictures-folder fallback that never replaces an earlier picture.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/desktop/DesktopSaver.h"

namespace plum {
namespace {

namespace fs = std::filesystem;

class DesktopSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plum-save-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    const char* display = std::getenv("DISPLAY");
    oldDisplay_ = display ? display : "";
    ::setenv("DISPLAY", ":0", 1);  // the saver only tries a dialog where a display exists
  }
  void TearDown() override {
    if (oldDisplay_.empty()) ::unsetenv("DISPLAY");
    else ::setenv("DISPLAY", oldDisplay_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // A stand-in dialog program: prints `answer` and exits with `status`.
  std::string dialog(const std::string& answer, int status) {
    fs::path p = dir_ / ("dialog-" + std::to_string(status));
    std::ofstream(p) << "#!/bin/sh\nprintf '%s\\n' '" << answer << "'\nexit " << status << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void waitFor(DesktopSaver& saver) {
    for (int i = 0; i < 500 && saver.pending() > 0; ++i) {
      saver.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(saver.pending(), 0u) << "the dialog did not end";
  }
  size_t filesIn(const fs::path& d) { return size_t(std::distance(fs::directory_iterator(d), fs::directory_iterator())); }

  fs::path dir_;
  std::string oldDisplay_;
  const std::vector<uint8_t> bytes_{'J', 'P', 'E', 'G'};
};

TEST_F(DesktopSaverTest, TheChosenFileIsWrittenWholeAndReplacesWhatWasThere) {
  fs::path chosen = dir_ / "mine.jpg";
  std::ofstream(chosen) << "an older picture";
  DesktopSaver saver(dialog(chosen.string(), 0), dir_ / "fallback");
  saver.offer(bytes_, 800, 600, "Plum Twist.jpg");
  waitFor(saver);
  EXPECT_EQ(read(chosen), "JPEG");
  EXPECT_EQ(filesIn(dir_), 2u) << "the picture and the dialog script, no temporary file";
}

TEST_F(DesktopSaverTest, ACancelledDialogChangesNothing) {
  DesktopSaver saver(dialog("", 1), dir_);
  saver.offer(bytes_, 800, 600, "Plum Twist.jpg");
  waitFor(saver);
  EXPECT_FALSE(fs::exists(dir_ / "Plum Twist.jpg"));
}

TEST_F(DesktopSaverTest, WithoutAnyDialogThePicturesFolderGetsANewNameEachTime) {
  DesktopSaver saver(dir_ / "no-such-dialog", dir_);
  saver.offer(bytes_, 800, 600, "Plum Twist.jpg");
  saver.offer({'2'}, 800, 600, "Plum Twist.jpg");
  waitFor(saver);
  EXPECT_EQ(read(dir_ / "Plum Twist.jpg"), "JPEG");
  EXPECT_EQ(read(dir_ / "Plum Twist 2.jpg"), "2");
}

TEST_F(DesktopSaverTest, AFailedWriteLeavesNoFileBehind) {
  EXPECT_FALSE(writeFileWhole(dir_ / "missing-folder" / "x.jpg", bytes_));
  EXPECT_TRUE(writeNewFile(dir_ / "missing-folder", "x.jpg", bytes_).empty());
  EXPECT_EQ(filesIn(dir_), 0u);
}

}  // namespace
}  // namespace plum
