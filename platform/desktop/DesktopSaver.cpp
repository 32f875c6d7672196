#include "DesktopSaver.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace plum {

namespace fs = std::filesystem;

namespace {

// Writes all bytes to a descriptor; false on any short or failed write.
bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return ::fsync(fd) == 0;
}

// A new temporary file beside `target`; its path is returned through `tmp`, -1 on failure.
int makeTemp(const fs::path& target, std::string& tmp) {
  tmp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  return ::mkstemp(tmp.data());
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
  const char* home = std::getenv("HOME");
  if (!home || !*home) return fs::temp_directory_path();
  fs::path h(home);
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

bool writeFileWhole(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::string tmp;
  int fd = makeTemp(path, tmp);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes);
  ok = ::close(fd) == 0 && ok;
  if (ok) {
    // A file written over keeps its permission bits; a new one is readable by everyone.
    struct stat old {};
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ok = ::chmod(tmp.c_str(), mode) == 0 && ::rename(tmp.c_str(), path.c_str()) == 0;
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

fs::path writeNewFile(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::path base = dir / name;
  std::string tmp;
  int fd = makeTemp(base, tmp);
  if (fd < 0) return {};
  bool ok = writeAll(fd, bytes);
  ok = ::close(fd) == 0 && ok;
  ::chmod(tmp.c_str(), 0644);
  fs::path written;
  // link() never replaces an existing name, so a picture saved earlier is safe even if another
  // program takes a name at the same moment.
  for (int n = 1; ok && n < 10000 && written.empty(); ++n) {
    fs::path candidate = n == 1 ? base : dir / (base.stem().string() + " " + std::to_string(n) + base.extension().string());
    if (::link(tmp.c_str(), candidate.c_str()) == 0) written = candidate;
    else if (errno != EEXIST) ok = false;
  }
  ::unlink(tmp.c_str());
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

bool DesktopSaver::startDialog(Dialog& d) {
  if (!haveDisplay()) return false;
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
    return false;
  }
  ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  ::fcntl(errFds[0], F_SETFL, O_NONBLOCK);
  d.pid = pid;
  d.out = pipeFds[0];
  d.err = errFds[0];
  return true;
}

void DesktopSaver::saveToFallback(const Dialog& d) {
  fs::path dir = fallbackDir_.empty() ? picturesDir() : fallbackDir_;
  writeNewFile(dir, d.name, d.bytes);  // a failure is not reported to the player
}

void DesktopSaver::readOutput(Dialog& d) {
  drain(d.out, d.answer);
  drain(d.err, d.errors);
  if (d.errors.size() > kErrorKept) d.errors.erase(0, d.errors.size() - kErrorKept);
}

void DesktopSaver::reportFailure(const Dialog& d, int status) {
  std::string why = status < 0               ? "was lost"
                    : WIFEXITED(status)      ? "exited with " + std::to_string(WEXITSTATUS(status))
                    : WIFSIGNALED(status)    ? "ended by signal " + std::to_string(WTERMSIG(status))
                                             : "ended";
  std::string last = d.errors;
  while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
  if (auto nl = last.rfind('\n'); nl != std::string::npos) last.erase(0, nl + 1);
  std::fprintf(stderr, "plum-twist: the save dialog %s%s%s; the picture goes to the pictures folder\n",
               why.c_str(), last.empty() ? "" : ": ", last.c_str());
}

void DesktopSaver::offer(std::vector<uint8_t> bytes, int, int, const std::string& name, Kept kept) {
  Dialog d;
  d.bytes = std::move(bytes);
  d.name = name;
  d.kept = std::move(kept);
  if (startDialog(d)) {
    dialogs_.push_back(std::move(d));
  } else {
    saveToFallback(d);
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
      if (!writeFileWhole(d.answer, d.bytes)) saveToFallback(d);
    } else if (!cancelled) {
      // Anything but the player's choice or cancel is a dialog that failed (no display it can
      // open, a program that could not run, a crash): the picture is not lost but goes to the
      // pictures folder, and the dialog's own last words are told on the terminal.
      reportFailure(d, done == d.pid ? status : -1);
      saveToFallback(d);
    }
    // Taken out before it is told, so that whatever `kept` does cannot disturb this walk.
    Kept kept = cancelled ? Kept() : std::move(d.kept);
    dialogs_.erase(dialogs_.begin() + long(i));
    if (kept) kept();
  }
}

}  // namespace plum
