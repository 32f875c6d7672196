#include "DesktopSaver.h"

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "UserFolders.h"

extern char** environ;

namespace plum {

namespace fs = std::filesystem;

namespace {

// Writes all bytes to a descriptor; false on any short or failed write, with errno telling why.
bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return ::fsync(fd) == 0;
}

// A picture is written under a hidden name beside its own, ".NAME.XXXXXX" (mkstemp fills in the
// six letters or digits), and takes its own name only once it is whole.
constexpr size_t kTempLetters = 6;

std::string tempName(const std::string& name) {
  // Appended piece by piece: GCC 12 misreads `"." + name + ".XXXXXX"` as overlapping copies.
  std::string temp;
  temp.reserve(name.size() + 2 + kTempLetters);
  temp += '.';
  temp += name;
  temp += '.';
  temp.append(kTempLetters, 'X');
  return temp;
}

bool isTempLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Whether `entry` is a hidden name that writing `name` takes: exactly ".NAME." and six letters or
// digits.
bool isTempOf(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size() + 2 + kTempLetters || entry[0] != '.' || entry.substr(1, name.size()) != name ||
      entry[1 + name.size()] != '.')
    return false;
  return std::all_of(entry.end() - kTempLetters, entry.end(), isTempLetter);
}

// Removes what saves of `name` into `dir` left behind when the game was killed in the middle of
// one: their hidden temporary files. Only regular files of this user with exactly that name, and
// only those that no save still writes: a save holds a lock on its temporary file until it has
// its own name, and a killed one holds none.
void removeLeftovers(const fs::path& dir, const std::string& name) {
  std::vector<fs::path> leftovers;
  std::error_code ec;
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec))
    if (isTempOf(it->path().filename().string(), name)) leftovers.push_back(it->path());
  for (const fs::path& p : leftovers) {
    int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(p.c_str());
    ::close(fd);
  }
}

// A new temporary file beside `target`, locked for as long as it is open, after the leftovers of
// earlier saves of that name are gone; its path is returned through `tmp`, -1 on failure.
int makeTemp(const fs::path& target, std::string& tmp) {
  removeLeftovers(target.parent_path(), target.filename().string());
  tmp = (target.parent_path() / tempName(target.filename().string())).string();
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd >= 0) ::flock(fd, LOCK_EX);
  return fd;
}

bool haveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// The dialog's exit status when the player cancels (zenity's "Cancel" or closing its window).
constexpr int kCancelled = 1;
// zenity also exits with the cancel status when it cannot reach the display at all; only its error
// output tells the two apart.
constexpr const char* kNoDisplay = "cannot open display";
// The most of a dialog's error output kept to tell why it failed.
constexpr size_t kErrorKept = 4096;
// How long closing the game waits for its dialogs, all together.
constexpr auto kCloseWait = std::chrono::seconds(1);

// Reads what a non-blocking descriptor holds into `into`.
void drain(int fd, std::string& into) {
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) into.append(buf, size_t(n));
}

// The dialog's environment: the game's own, with the settings store kept in memory. The file
// chooser otherwise reaches for the desktop's settings service and prints a warning for each
// setting it cannot read where there is no session (a bare X server).
std::vector<std::string> dialogEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "GSETTINGS_BACKEND=", 18) != 0) env.emplace_back(*e);
  env.emplace_back("GSETTINGS_BACKEND=memory");
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

fs::path picturesDir() {
  fs::path h = homeDir();
  if (h.empty()) return h;
  // user-dirs.dirs holds lines like XDG_PICTURES_DIR="$HOME/Pictures".
  std::ifstream dirs(h / ".config/user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = h.string() + value.substr(5);
    std::error_code ec;
    if (!value.empty() && value[0] == '/' && fs::is_directory(value, ec)) return value;
  }
  std::error_code ec;
  if (fs::is_directory(h / "Pictures", ec)) return h / "Pictures";
  return h;
}

bool writeFileWhole(const fs::path& path, const std::vector<uint8_t>& bytes, int* error) {
  std::string tmp;
  int fd = makeTemp(path, tmp);
  if (fd < 0) {
    if (error) *error = errno;
    return false;
  }
  // A file written over keeps its permission bits; a new one is readable by everyone. The
  // temporary file stays open, and so locked, until it has its name.
  struct stat old {};
  mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok && error) *error = errno;
  if (!ok) ::unlink(tmp.c_str());
  ::close(fd);
  return ok;
}

fs::path writeNewFile(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes, int* error) {
  fs::path base = dir / name;
  std::string tmp;
  int fd = makeTemp(base, tmp);
  if (fd < 0) {
    if (error) *error = errno;
    return {};
  }
  bool ok = writeAll(fd, bytes) && ::fchmod(fd, 0644) == 0;
  int why = ok ? EEXIST : errno;  // EEXIST: every name was taken
  fs::path written;
  // link() never replaces an existing name, so a picture saved earlier is safe even if another
  // program takes a name at the same moment.
  for (int n = 1; ok && n < 10000 && written.empty(); ++n) {
    fs::path candidate = n == 1 ? base : dir / (base.stem().string() + " " + std::to_string(n) + base.extension().string());
    if (::link(tmp.c_str(), candidate.c_str()) == 0) written = candidate;
    else if (errno != EEXIST) ok = false, why = errno;
  }
  ::unlink(tmp.c_str());
  ::close(fd);
  if (written.empty() && error) *error = why;
  return written;
}

DesktopSaver::DesktopSaver(std::string dialogProgram, fs::path fallbackDir)
    : program_(std::move(dialogProgram)), fallbackDir_(std::move(fallbackDir)) {}

DesktopSaver::~DesktopSaver() {
  // Closing the game closes its open dialogs; their pictures are not saved. Each dialog runs in
  // its own process group, so whatever it started goes with it. A dialog that has not gone after
  // a second is killed outright: closing never waits longer than that.
  for (auto& d : dialogs_) ::kill(-d.pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + kCloseWait;
  for (auto& d : dialogs_) {
    while (::waitpid(d.pid, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(-d.pid, SIGKILL);
        ::waitpid(d.pid, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(d.out);
    ::close(d.err);
  }
}

bool DesktopSaver::startDialog(Dialog& d, std::string& why) {
  if (!haveDisplay()) {
    why = "no save dialog can open without a display";
    return false;
  }
  why = "the save dialog could not be started";
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  int errFds[2];
  if (::pipe2(errFds, O_CLOEXEC) != 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // The dialog's error output is kept, not shown: it is told only when the dialog fails.
  posix_spawn_file_actions_adddup2(&actions, errFds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  fs::path proposed = picturesDir() / d.name;
  std::string filename = "--filename=" + proposed.string();
  std::vector<std::string> args = {program_, "--file-selection", "--save", "--confirm-overwrite",
                                   "--title=Save your picture", filename};
  std::vector<char*> argv = pointers(args);
  std::vector<std::string> env = dialogEnvironment();
  std::vector<char*> envp = pointers(env);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, program_.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(pipeFds[1]);
  ::close(errFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    ::close(errFds[0]);
    why = "the save dialog " + program_ + " could not be started (" + std::strerror(rc) + ")";
    return false;
  }
  ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  ::fcntl(errFds[0], F_SETFL, O_NONBLOCK);
  d.pid = pid;
  d.out = pipeFds[0];
  d.err = errFds[0];
  return true;
}

void DesktopSaver::saveToFallback(const Dialog& d, const std::string& why) {
  // In turn: the pictures folder, the home folder, the game's own data folder (made when it is
  // missing). A folder named twice (no Pictures in the home folder) is tried once.
  const fs::path data = dataDir();
  const fs::path places[] = {fallbackDir_.empty() ? picturesDir() : fallbackDir_, homeDir(), data};
  std::vector<fs::path> tried;
  std::string refused;
  for (const fs::path& dir : places) {
    if (dir.empty() || std::find(tried.begin(), tried.end(), dir) != tried.end()) continue;
    tried.push_back(dir);
    int error = 0;
    std::error_code made;
    if (dir == data) fs::create_directories(dir, made);
    fs::path written = made ? fs::path() : writeNewFile(dir, d.name, d.bytes, &error);
    if (!written.empty()) return tell(why + "; the picture was saved as " + written.string());
    if (made) error = made.value();
    refused += (refused.empty() ? "" : ", ") + dir.string() + " (" + std::strerror(error) + ")";
  }
  // The player is not told (a child cannot act on it), but the grown-ups are: nothing is claimed
  // that was not written.
  tell(why + "; the picture was not saved: " +
       (refused.empty() ? std::string("no pictures, home or data folder is known (HOME is not set)")
                        : "no folder could take it: " + refused));
}

void DesktopSaver::tell(const std::string& line) { std::fprintf(stderr, "plum-twist: %s\n", line.c_str()); }

void DesktopSaver::readOutput(Dialog& d) {
  drain(d.out, d.answer);
  drain(d.err, d.errors);
  if (d.errors.size() > kErrorKept) d.errors.erase(0, d.errors.size() - kErrorKept);
}

std::string DesktopSaver::failure(const Dialog& d, int status) {
  std::string why = status < 0               ? "was lost"
                    : WIFEXITED(status)      ? "exited with " + std::to_string(WEXITSTATUS(status))
                    : WIFSIGNALED(status)    ? "ended by signal " + std::to_string(WTERMSIG(status))
                                             : "ended";
  std::string last = d.errors;
  while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
  if (auto nl = last.rfind('\n'); nl != std::string::npos) last.erase(0, nl + 1);
  return "the save dialog " + why + (last.empty() ? "" : ": ") + last;
}

void DesktopSaver::offer(std::vector<uint8_t> bytes, int, int, const std::string& name, Kept kept) {
  Dialog d;
  d.bytes = std::move(bytes);
  d.name = name;
  d.kept = std::move(kept);
  std::string why;
  if (startDialog(d, why)) {
    dialogs_.push_back(std::move(d));
  } else {
    saveToFallback(d, why);
    if (d.kept) d.kept();
  }
}

void DesktopSaver::poll() {
  for (size_t i = 0; i < dialogs_.size();) {
    Dialog& d = dialogs_[i];
    readOutput(d);
    int status = 0;
    pid_t done = ::waitpid(d.pid, &status, WNOHANG);
    if (done == 0) {
      ++i;
      continue;
    }
    readOutput(d);
    ::close(d.out);
    ::close(d.err);
    while (!d.answer.empty() && (d.answer.back() == '\n' || d.answer.back() == '\r')) d.answer.pop_back();
    bool exited = done == d.pid && WIFEXITED(status);
    bool chosen = exited && WEXITSTATUS(status) == 0 && !d.answer.empty();
    bool cancelled = exited && WEXITSTATUS(status) == kCancelled && d.errors.find(kNoDisplay) == std::string::npos;
    if (chosen) {
      // A place the picture cannot be written to (a folder that is gone, one without the right to
      // write) does not lose it either.
      int error = 0;
      if (!writeFileWhole(d.answer, d.bytes, &error))
        saveToFallback(d, "the picture could not be written to " + d.answer + " (" + std::strerror(error) + ")");
    } else if (!cancelled) {
      // Anything but the player's choice or cancel is a dialog that failed (no display it can
      // open, a program that could not run, a crash): the picture is not lost but goes to the
      // pictures folder, and the dialog's own last words are told on the terminal.
      saveToFallback(d, failure(d, done == d.pid ? status : -1));
    }
    // Taken out before it is told, so that whatever `kept` does cannot disturb this walk.
    Kept kept = cancelled ? Kept() : std::move(d.kept);
    dialogs_.erase(dialogs_.begin() + long(i));
    if (kept) kept();
  }
}

}  // namespace plum
