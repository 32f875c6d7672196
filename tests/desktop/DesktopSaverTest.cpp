// The desktop save dialog: the chosen file written whole with the permission bits of the file it
// replaces, cancel changing nothing, a failed dialog and a missing one both leading to the
// pictures-folder fallback that never replaces an earlier picture, the dialog's error output kept
// off the terminal, and closing the game never held up by a dialog.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
  // A stand-in dialog program running the shell commands `body`.
  std::string script(const std::string& body) {
    fs::path p = dir_ / ("dialog-" + std::to_string(scripts_++));
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  }
  // A stand-in dialog program: prints `answer` and exits with `status`.
  std::string dialog(const std::string& answer, int status) {
    return script("printf '%s\\n' '" + answer + "'\nexit " + std::to_string(status));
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
  int scripts_ = 0;
  const std::vector<uint8_t> bytes_{'J', 'P', 'E', 'G'};
};

TEST_F(DesktopSaverTest, TheChosenFileIsWrittenWholeAndReplacesWhatWasThere) {
  fs::path chosen = dir_ / "mine.jpg";
  std::ofstream(chosen) << "an older picture";
  DesktopSaver saver(dialog(chosen.string(), 0), dir_ / "fallback");
  int kept = 0;
  saver.offer(bytes_, 800, 600, "Plum Twist.jpg", [&kept] { ++kept; });
  EXPECT_EQ(kept, 0) << "told only once the dialog has closed";
  waitFor(saver);
  EXPECT_EQ(kept, 1);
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

TEST_F(DesktopSaverTest, WritingOverAFileKeepsItsPermissionBits) {
  fs::path chosen = dir_ / "private.jpg";
  std::ofstream(chosen) << "an older picture";
  ::chmod(chosen.c_str(), 0600);
  DesktopSaver saver(dialog(chosen.string(), 0), dir_ / "fallback");
  saver.offer(bytes_, 800, 600, "Plum Twist.jpg");
  waitFor(saver);
  struct stat st {};
  ASSERT_EQ(::stat(chosen.c_str(), &st), 0);
  EXPECT_EQ(read(chosen), "JPEG");
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  fs::path fresh = dir_ / "fresh.jpg";
  ASSERT_TRUE(writeFileWhole(fresh, bytes_));
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u) << "a new picture is readable by everyone";
}

// How each way a dialog can end leaves the picture.
TEST_F(DesktopSaverTest, OnlyTheCancelLosesThePicture) {
  struct Case {
    const char* what;
    std::string body;
    bool inFallback;
  };
  const Case cases[] = {
      {"cancelled", "exit 1", false},
      {"no display reachable", "echo '(zenity:1): Gtk-WARNING **: cannot open display: :9' >&2\nexit 1", true},
      {"an error status", "echo 'zenity: bad option' >&2\nexit 255", true},
      {"could not run", "exit 127", true},
      {"ended by a signal", "kill -KILL $$", true},
      {"chose nothing", "exit 0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path fallback = dir_ / ("fallback-" + std::to_string(scripts_));
    fs::create_directories(fallback);
    DesktopSaver saver(script(c.body), fallback);
    ::testing::internal::CaptureStderr();
    int kept = 0;
    saver.offer(bytes_, 800, 600, "Plum Twist.jpg", [&kept] { ++kept; });
    waitFor(saver);
    std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::exists(fallback / "Plum Twist.jpg"), c.inFallback);
    EXPECT_EQ(kept, c.inFallback ? 1 : 0) << "every save but the cancelled one is told as kept";
    if (c.inFallback) EXPECT_NE(told.find("the save dialog"), std::string::npos) << "a failed dialog is told";
    else EXPECT_EQ(told, "");
  }
}

TEST_F(DesktopSaverTest, APlaceThatCannotBeWrittenSendsThePictureToThePicturesFolder) {
  DesktopSaver saver(dialog((dir_ / "gone" / "mine.jpg").string(), 0), dir_);
  saver.offer(bytes_, 800, 600, "Plum Twist.jpg");
  waitFor(saver);
  EXPECT_EQ(read(dir_ / "Plum Twist.jpg"), "JPEG");
}

TEST_F(DesktopSaverTest, TheDialogsErrorOutputStaysOffTheTerminalAndItsSettingsInMemory) {
  fs::path chosen = dir_ / "mine.jpg";
  fs::path seen = dir_ / "backend";
  std::string body = "for i in 1 2 3 4 5; do echo 'dconf-WARNING **: failed to commit changes' >&2; done\n"
                     "printf '%s' \"$GSETTINGS_BACKEND\" > '" + seen.string() + "'\n"
                     "printf '%s\\n' '" + chosen.string() + "'";
  DesktopSaver saver(script(body), dir_ / "fallback");
  ::testing::internal::CaptureStderr();
  saver.offer(bytes_, 800, 600, "Plum Twist.jpg");
  waitFor(saver);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(read(chosen), "JPEG");
  EXPECT_EQ(read(seen), "memory");
}

TEST_F(DesktopSaverTest, ClosingWithADialogOpenEndsItWithinASecond) {
  // A dialog that ignores the polite request and has a child of its own, as a stuck file chooser.
  fs::path group = dir_ / "group";
  std::string body = "trap '' TERM\necho $$ > '" + group.string() + ".tmp'\nmv '" + group.string() + ".tmp' '" +
                     group.string() + "'\nsleep 60 &\nwait\nwait";
  auto saver = std::make_unique<DesktopSaver>(script(body), dir_ / "fallback");
  saver->offer(bytes_, 800, 600, "Plum Twist.jpg");
  for (int i = 0; i < 500 && !fs::exists(group); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(group)) << "the dialog did not start";
  pid_t pid = std::stoi(read(group));

  auto start = std::chrono::steady_clock::now();
  saver.reset();
  auto took = std::chrono::steady_clock::now() - start;
  // A second's grace and then the kill; the bound is loose so a loaded machine does not fail it,
  // while the dialog itself would have held on for a minute.
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_GE(took, std::chrono::milliseconds(900)) << "the dialog was given its second";
  for (int i = 0; i < 200 && ::kill(-pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(::kill(-pid, 0), -1) << "the dialog's child outlived it";
  EXPECT_FALSE(fs::exists(dir_ / "fallback" / "Plum Twist.jpg")) << "a picture whose dialog was open at closing is not saved";
}

TEST_F(DesktopSaverTest, AFailedWriteLeavesNoFileBehind) {
  EXPECT_FALSE(writeFileWhole(dir_ / "missing-folder" / "x.jpg", bytes_));
  EXPECT_TRUE(writeNewFile(dir_ / "missing-folder", "x.jpg", bytes_).empty());
  EXPECT_EQ(filesIn(dir_), 0u);
}

}  // namespace
}  // namespace plum
