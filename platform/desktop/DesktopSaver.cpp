#include "DesktopSaver.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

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
    ::chmod(tmp.c_str(), 0644);
    ok = ::rename(tmp.c_str(), path.c_str()) == 0;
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
  // Closing the game closes its open dialogs; their pictures are not saved.
  for (auto& d : dialogs_) {
    ::kill(d.pid, SIGTERM);
    ::waitpid(d.pid, nullptr, 0);
    ::close(d.out);
  }
}

bool DesktopSaver::startDialog(Dialog& d) {
  if (!haveDisplay()) return false;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  fs::path proposed = picturesDir() / d.name;
  std::string filename = "--filename=" + proposed.string();
  std::vector<std::string> args = {program_, "--file-selection", "--save", "--confirm-overwrite",
                                   "--title=Save your picture", filename};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    return false;
  }
  ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  d.pid = pid;
  d.out = pipeFds[0];
  return true;
}

void DesktopSaver::saveToFallback(const Dialog& d) {
  fs::path dir = fallbackDir_.empty() ? picturesDir() : fallbackDir_;
  writeNewFile(dir, d.name, d.bytes);  // a failure is not reported to the player
}

void DesktopSaver::offer(std::vector<uint8_t> bytes, int, int, const std::string& name) {
  Dialog d;
  d.bytes = std::move(bytes);
  d.name = name;
  if (startDialog(d)) dialogs_.push_back(std::move(d));
  else saveToFallback(d);
}

void DesktopSaver::poll() {
  for (size_t i = 0; i < dialogs_.size();) {
    Dialog& d = dialogs_[i];
    char buf[4096];
    ssize_t n;
    while ((n = ::read(d.out, buf, sizeof buf)) > 0) d.answer.append(buf, size_t(n));
    int status = 0;
    pid_t done = ::waitpid(d.pid, &status, WNOHANG);
    if (done == 0) {
      ++i;
      continue;
    }
    while ((n = ::read(d.out, buf, sizeof buf)) > 0) d.answer.append(buf, size_t(n));
    ::close(d.out);
    while (!d.answer.empty() && (d.answer.back() == '\n' || d.answer.back() == '\r')) d.answer.pop_back();
    bool chosen = done == d.pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !d.answer.empty();
    // The dialog's program could not run at all (exit 127 from the spawn): fall back to the folder.
    bool missing = done == d.pid && WIFEXITED(status) && WEXITSTATUS(status) == 127;
    if (chosen) writeFileWhole(d.answer, d.bytes);
    else if (missing) saveToFallback(d);
    dialogs_.erase(dialogs_.begin() + long(i));
  }
}

}  // namespace plum
