// The desktop save dialog: the chosen file written whole with the permission bits of the file it
// replaces, cancel changing nothing, a failed dialog and a missing one both leading to the
// fallback (the pictures folder, the home folder, the game's data folder) that never replaces an
// earlier picture and tells where the picture went or that it went nowhere, the leftovers of a
// killed save removed by the next, the dialog's error output kept off the terminal, and closing
// the game never held up by a dialog. The folders are real ones: read-only, missing, impossible to
// make, or on a disk that takes no more.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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
    for (const char* name : {"DISPLAY", "HOME", "XDG_DATA_HOME"})
      if (const char* value = std::getenv(name)) oldEnv_.emplace_back(name, value);
      else oldEnv_.emplace_back(name, std::nullopt);
    ::setenv("DISPLAY", ":0", 1);  // the saver only tries a dialog where a display exists
    // The user's folders are the test's own, beside its folder: home with its Pictures, and a data
    // folder not yet made.
    user_ = dir_.string() + "-user";
    home_ = user_ / "home";
    pictures_ = home_ / "Pictures";
    fs::create_directories(pictures_);
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (user_ / "share").c_str(), 1);
    data_ = user_ / "share" / "plum-twist";
  }
  void TearDown() override {
    for (auto& [name, value] : oldEnv_)
      if (value) ::setenv(name, value->c_str(), 1);
      else ::unsetenv(name);
    // Read-only folders opened again, so that they can go.
    for (const fs::path& d : {dir_, user_}) {
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(d, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory() && !it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
      fs::remove_all(d, ec);
    }
  }
  // Runs `body` as a user whom a read-only folder stops: the tests' own, or, when the tests run as
  // root (whom no permission bit stops), a child process that has become nobody. A failure in the
  // child fails the test.
  void asOrdinaryUser(const std::function<void()>& body) {
    if (::geteuid() != 0) return body();
    constexpr uid_t kNobody = 65534;
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool owned = true;
      for (const fs::path& d : {dir_, user_}) {
        std::error_code ec;
        owned = owned && ::chown(d.c_str(), kNobody, kNobody) == 0;
        for (auto it = fs::recursive_directory_iterator(d, ec); owned && !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
          owned = ::lchown(it->path().c_str(), kNobody, kNobody) == 0;
      }
      if (!owned || ::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ADD_FAILURE() << "could not become nobody";
        ::_exit(2);
      }
      body();
      ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run as nobody failed, status " << status;
  }
  // Saves with no dialog at all (a program that does not exist); returns what the terminal was told.
  std::string saveWithoutDialog(const std::vector<uint8_t>& bytes) {
    DesktopSaver saver(dir_ / "no-such-dialog");
    ::testing::internal::CaptureStderr();
    saver.offer(bytes, 800, 600, "Plum Twist.jpg");
    return ::testing::internal::GetCapturedStderr();
  }
  // Hidden temporary files of a save, anywhere below the test's folders.
  std::vector<std::string> temporaryFiles() {
    std::vector<std::string> found;
    for (const fs::path& d : {dir_, user_}) {
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(d, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind(".Plum Twist.jpg.", 0) == 0) found.push_back(it->path().string());
    }
    return found;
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

  fs::path dir_, user_, home_, pictures_, data_;
  std::vector<std::pair<const char*, std::optional<std::string>>> oldEnv_;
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

// Where no dialog takes the picture it goes, in turn, to the pictures folder, the home folder and
// the game's own data folder (made when missing); the terminal names the file written, or says
// that nothing was, and no temporary file is left anywhere.
TEST_F(DesktopSaverTest, TheFallbackTriesThePicturesHomeAndDataFoldersInTurn) {
  struct Case {
    const char* what;
    bool picturesReadOnly, homeReadOnly, dataCannotBeMade;
    const char* lands;  // "pictures", "home", "data", or "" for nowhere
  };
  const Case cases[] = {
      {"the pictures folder takes it", false, false, false, "pictures"},
      {"the pictures folder is read-only", true, false, false, "home"},
      {"the pictures and home folders are read-only", true, true, false, "data"},
      {"and the data folder cannot be made", true, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(user_ / "share");
    fs::remove(user_ / "file");
    for (const fs::path& p : {pictures_ / "Plum Twist.jpg", home_ / "Plum Twist.jpg"}) fs::remove(p);
    // A data folder below a plain file can be made by nobody, root included.
    if (c.dataCannotBeMade) std::ofstream(user_ / "file") << "not a folder";
    ::setenv("XDG_DATA_HOME", (user_ / (c.dataCannotBeMade ? "file/share" : "share")).c_str(), 1);
    asOrdinaryUser([&] {
      if (c.picturesReadOnly) fs::permissions(pictures_, fs::perms::owner_read | fs::perms::owner_exec);
      if (c.homeReadOnly) fs::permissions(home_, fs::perms::owner_read | fs::perms::owner_exec);
      std::string told = saveWithoutDialog(bytes_);
      fs::permissions(home_, fs::perms::owner_all);
      fs::permissions(pictures_, fs::perms::owner_all);
      std::string where = c.lands;
      fs::path expected = where == "pictures" ? pictures_ : where == "home" ? home_ : data_;
      if (where.empty()) {
        EXPECT_FALSE(fs::exists(pictures_ / "Plum Twist.jpg") || fs::exists(home_ / "Plum Twist.jpg") ||
                     fs::exists(data_ / "Plum Twist.jpg"));
        EXPECT_NE(told.find("the picture was not saved: no folder could take it: " + pictures_.string()), std::string::npos) << told;
        EXPECT_EQ(told.find("saved as"), std::string::npos) << "a write that did not happen is claimed: " << told;
      } else {
        EXPECT_EQ(read(expected / "Plum Twist.jpg"), "JPEG");
        EXPECT_NE(told.find("the picture was saved as " + (expected / "Plum Twist.jpg").string() + "\n"), std::string::npos) << told;
      }
      EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << "one line: " << told;
      EXPECT_EQ(told.rfind("plum-twist: no save dialog can open", 0), std::string::npos);
      EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
    });
  }
}

TEST_F(DesktopSaverTest, WithoutHomeOnlyTheDataFolderCanTakeThePicture) {
  ::unsetenv("HOME");
  std::string told = saveWithoutDialog(bytes_);
  EXPECT_EQ(read(data_ / "Plum Twist.jpg"), "JPEG");
  EXPECT_NE(told.find("saved as " + (data_ / "Plum Twist.jpg").string()), std::string::npos) << told;

  // No home and no data folder (a relative one does not count): nowhere, and said so.
  for (const char* data : {"", "relative/share"}) {
    SCOPED_TRACE(data);
    if (*data) ::setenv("XDG_DATA_HOME", data, 1);
    else ::unsetenv("XDG_DATA_HOME");
    told = saveWithoutDialog(bytes_);
    EXPECT_NE(told.find("the picture was not saved: no pictures, home or data folder is known (HOME is not set)"),
              std::string::npos) << told;
    EXPECT_FALSE(fs::exists("relative")) << "a relative data folder was made";
  }
}

// A disk that takes no more (the file-size limit makes every write past 16 KiB fail, as a full
// disk would): no folder gets a picture or a scrap of one, and the terminal says so.
TEST_F(DesktopSaverTest, AFullDiskSavesNothingAndClaimsNothing) {
  rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 16 * 1024;
  auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string told = saveWithoutDialog(std::vector<uint8_t>(64 * 1024, 'J'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldSignal);
  for (const fs::path& d : {pictures_, home_, data_}) EXPECT_FALSE(fs::exists(d / "Plum Twist.jpg")) << d;
  EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
  EXPECT_NE(told.find("the picture was not saved"), std::string::npos) << told;
  EXPECT_NE(told.find(std::strerror(EFBIG)), std::string::npos) << told;
  EXPECT_EQ(told.find("saved as"), std::string::npos) << told;
}

// The place the player chose cannot be written and no fallback folder can take the picture
// either: the terminal tells both, and never that the picture went anywhere.
TEST_F(DesktopSaverTest, AFailedChoiceWithNowhereToFallBackIsToldAsSuch) {
  ::unsetenv("HOME");
  ::unsetenv("XDG_DATA_HOME");
  fs::path chosen = dir_ / "gone" / "mine.jpg";
  DesktopSaver saver(dialog(chosen.string(), 0));
  ::testing::internal::CaptureStderr();
  saver.offer(bytes_, 800, 600, "Plum Twist.jpg");
  waitFor(saver);
  std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(told, "plum-twist: the picture could not be written to " + chosen.string() + " (" + std::strerror(ENOENT) +
                      "); the picture was not saved: no pictures, home or data folder is known (HOME is not set)\n");
}

// A save killed in the middle leaves its hidden temporary file; the next save of that name in
// that folder removes it, and nothing else: not other names, not a live save's, not a folder or
// a link of that name, not another user's.
TEST_F(DesktopSaverTest, TheNextSaveRemovesTheGamesOwnLeftoversOnly) {
  auto make = [&](const std::string& name) {
    std::ofstream(pictures_ / name) << "part of a picture";
    return pictures_ / name;
  };
  fs::path leftover = make(".Plum Twist.jpg.AbC123");
  fs::path other = make(".Plum Twist.jpg.q1W2e3");
  std::vector<fs::path> kept = {
      make(".Plum Twist.jpg.AbC12"), make(".Plum Twist.jpg.AbC1234"), make(".Plum Twist.jpg.Ab-123"),
      make("Plum Twist.jpg.AbC123"), make(".Plum Twist.png.AbC123"), make(".mine.jpg.AbC123"),
      make(".Plum Twist.jpg.XXXXXX~"), other,
  };
  fs::create_directory(pictures_ / ".Plum Twist.jpg.Dir123");
  kept.push_back(pictures_ / ".Plum Twist.jpg.Dir123");
  fs::path target = make("outside");
  fs::create_symlink(target, pictures_ / ".Plum Twist.jpg.Lnk123");
  kept.push_back(pictures_ / ".Plum Twist.jpg.Lnk123");
  kept.push_back(target);
  if (::geteuid() == 0) {
    fs::path theirs = make(".Plum Twist.jpg.Oth123");
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    kept.push_back(theirs);
  }
  // A save still being written holds its lock.
  int live = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  saveWithoutDialog(bytes_);
  ::close(live);
  EXPECT_EQ(read(pictures_ / "Plum Twist.jpg"), "JPEG");
  EXPECT_FALSE(fs::exists(leftover));
  for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << p << " was removed";

  // The same for a file written whole in place, under its own name.
  fs::path mine = make(".mine.jpg.Zz9Zz9");
  ASSERT_TRUE(writeFileWhole(pictures_ / "mine.jpg", bytes_));
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_FALSE(fs::exists(pictures_ / ".mine.jpg.AbC123")) << "a leftover of the same name";
}

}  // namespace
}  // namespace plum
