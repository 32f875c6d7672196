#include "DesktopAlbum.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "DesktopSaver.h"
#include "UserFolders.h"

namespace plum {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "look-";
constexpr std::string_view kSuffix = ".jpg";
constexpr size_t kDigits = 6;
// Past this a number is not one the store gave (and would not fit an id).
constexpr size_t kMostDigits = 18;

// The id in one of the store's own names, or 0 for any other name.
LookId idOf(std::string_view name) {
  if (name.size() < kPrefix.size() + kDigits + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix))
    return 0;
  std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  if (digits.size() > kMostDigits || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  LookId id = 0;
  for (char c : digits) id = id * 10 + LookId(c - '0');
  return id;
}

std::string nameOf(LookId id) {
  std::string digits = std::to_string(id);
  if (digits.size() < kDigits) digits.insert(0, kDigits - digits.size(), '0');
  return std::string(kPrefix) + digits + std::string(kSuffix);
}

// No HOME (a service, a bare shell): the user's own entry says where home is.
fs::path homeFromUserEntry() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  return {};
}

}  // namespace

fs::path albumDir() {
  if (fs::path data = dataDir(); !data.empty()) return data / "album";
  fs::path home = homeFromUserEntry();
  return home.empty() ? home : home / ".local" / "share" / "plum-twist" / "album";
}

DesktopAlbum::DesktopAlbum(fs::path folder) : folder_(std::move(folder)) {}

fs::path DesktopAlbum::fileOf(LookId id) const { return folder_ / nameOf(id); }

bool DesktopAlbum::folderUsable(bool make) {
  if (folder_.empty()) return false;
  struct stat st {};
  if (::lstat(folder_.c_str(), &st) != 0) {
    if (!make || errno != ENOENT) return false;
    std::error_code ec;
    fs::create_directories(folder_.parent_path(), ec);
    // The album is the child's own: the folder is the user's alone.
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (::lstat(folder_.c_str(), &st) != 0) return false;
  }
  // A link in the album's place is not followed: the album is then not kept at all.
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

std::optional<std::vector<uint8_t>> DesktopAlbum::readOwnFile(LookId id) const {
  int fd = ::open(fileOf(id).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::vector<uint8_t>> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && size_t(st.st_size) <= kMaxLookBytes) {
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
    // A file that changed size while it was read is not taken.
    if (done == bytes.size()) out = std::move(bytes);
  }
  ::close(fd);
  return out;
}

std::vector<LookId> DesktopAlbum::ownNames() {
  std::vector<LookId> ids;
  if (!folderUsable(false)) return ids;
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) return ids;
  while (dirent* e = ::readdir(dir))
    if (LookId id = idOf(e->d_name)) ids.push_back(id);
  ::closedir(dir);
  return ids;
}

DesktopAlbum::Seen DesktopAlbum::examine(LookId id) const {
  struct stat st {};
  bool regular = ::lstat(fileOf(id).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  Seen now{st.st_size, (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, st.st_ino, false};
  if (!regular || size_t(st.st_size) > kMaxLookBytes) return now;
  auto before = seen_.find(id);
  if (before != seen_.end() && before->second.size == now.size && before->second.modified == now.modified &&
      before->second.inode == now.inode) {
    now.good = before->second.good;
  } else {
    auto bytes = readOwnFile(id);
    now.good = bytes && isLookPicture(*bytes);
  }
  return now;
}

bool DesktopAlbum::checkAhead() {
  if (!ahead_) ahead_ = ownNames();
  while (!ahead_->empty()) {
    LookId id = ahead_->back();
    ahead_->pop_back();
    if (seen_.count(id)) continue;
    seen_[id] = examine(id);
    return true;
  }
  return false;
}

std::vector<std::pair<LookId, bool>> DesktopAlbum::scan() {
  std::vector<std::pair<LookId, bool>> found;
  std::map<LookId, Seen> seen;
  for (LookId id : ownNames()) {
    Seen now = examine(id);
    seen[id] = now;
    found.emplace_back(id, now.good);
  }
  seen_ = std::move(seen);
  std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first > b.first; });
  return found;
}

std::vector<LookId> DesktopAlbum::looks() {
  std::vector<LookId> ids;
  for (auto [id, good] : scan())
    if (good && ids.size() < kMaxLooks) ids.push_back(id);
  return ids;
}

std::vector<uint8_t> DesktopAlbum::read(LookId id) {
  auto bytes = readOwnFile(id);
  // Checked again: the file may have changed since it was listed.
  if (!bytes || !isLookPicture(*bytes)) return {};
  return std::move(*bytes);
}

bool DesktopAlbum::add(const std::vector<uint8_t>& jpeg) {
  if (!isLookPicture(jpeg) || !folderUsable(true)) return false;
  auto found = scan();
  // After every number in the folder, the store's or not, so that nothing there is written over.
  LookId id = found.empty() ? 1 : found.front().first + 1;
  if (id == 0 || std::to_string(id).size() > kMostDigits) return false;
  if (!writeFileWhole(fileOf(id), jpeg)) return false;
  // The oldest looks past the limit go; files that are not looks are left as they are.
  size_t kept = 1;
  for (auto [old, good] : found) {
    if (!good) continue;
    if (++kept > kMaxLooks) remove(old);
  }
  return true;
}

void DesktopAlbum::remove(LookId id) {
  // Only a look the store has seen as its own: whatever else is there stays.
  if (auto it = seen_.find(id); it == seen_.end() || !it->second.good || !folderUsable(false)) return;
  ::unlink(fileOf(id).c_str());
  seen_.erase(id);
}

}  // namespace plum
