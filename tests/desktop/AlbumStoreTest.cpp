// The album's store: one contract run on the memory album and on the desktop's folder (looks
// listed newest first, at most 60 with the oldest going, taken out, only the game's own looks
// kept), and the folder's own cases: what it finds there that it did not write is passed over and
// left alone, a new store on the same folder (the next run) finds the same looks, and where the
// folder is when the environment names none.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/Bitmap.h"
#include "platform/desktop/DesktopAlbum.h"
#include "platform/image/Jpeg.h"

namespace plum {
namespace {

namespace fs = std::filesystem;

// A look as the end screen saves it: 800 x 600, one colour per look so that looks differ.
std::vector<uint8_t> look(uint32_t colour, int w = AlbumStore::kLookWidth, int h = AlbumStore::kLookHeight) {
  // The OR makes the colour opaque: 0xFF0000 becomes 0xFFFF0000. Tests encode a colour again to
  // compare it with what the album returns, so equal arguments must give equal bytes.
  return encodeJpeg(Bitmap(w, h, 0xFF000000u | colour), 90);
}

// Gives a path of its own to each process and test and clears what an earlier run left there. The
// folder is not created, so a store has to make it. It needs a running test, since the name comes
// from the current test's info.
fs::path scratch(const std::string& what) {
  fs::path dir = fs::temp_directory_path() /
                 ("plum-album-" + std::to_string(::getpid()) + "-" + what + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  return dir;
}

// Only declared, so a store type without its own specialisation below fails to compile instead of
// running with no set-up.
template <class Store>
struct Maker;
template <>
struct Maker<MemoryAlbum> {
  std::unique_ptr<AlbumStore> make() { return std::make_unique<MemoryAlbum>(); }
};
template <>
struct Maker<DesktopAlbum> {
  // The album is one level below the scratch folder, and neither exists yet; the destructor
  // removes the parent and the album with it.
  fs::path dir = scratch("contract") / "album";
  std::unique_ptr<AlbumStore> make() { return std::make_unique<DesktopAlbum>(dir); }
  ~Maker() { fs::remove_all(dir.parent_path()); }
};

template <class Store>
class AlbumContract : public ::testing::Test {
 protected:
  // The maker must stay declared before the store: it is built first, as the store's initialiser
  // uses it, and destroyed last, so the folder is removed only after the store has gone.
  Maker<Store> maker;
  std::unique_ptr<AlbumStore> store = maker.make();
};

using Stores = ::testing::Types<MemoryAlbum, DesktopAlbum>;
TYPED_TEST_SUITE(AlbumContract, Stores);

TYPED_TEST(AlbumContract, LooksAreListedNewestFirstAndReadBackWhole) {
  // The base class depends on the template parameter, so its members are found only through
  // this->.
  AlbumStore& album = *this->store;
  EXPECT_TRUE(album.looks().empty());
  auto first = look(0xFF0000), second = look(0x00FF00);
  ASSERT_TRUE(album.add(first));
  ASSERT_TRUE(album.add(second));
  auto ids = album.looks();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_GT(ids[0], ids[1]);
  EXPECT_EQ(album.read(ids[0]), second);
  EXPECT_EQ(album.read(ids[1]), first);
  EXPECT_TRUE(album.read(ids[0] + 100).empty()) << "no such look";
}

TYPED_TEST(AlbumContract, KeepsSixtyAndTheOldestGoes) {
  AlbumStore& album = *this->store;
  auto jpeg = look(0x7B3F8C);
  for (size_t i = 0; i < AlbumStore::kMaxLooks; ++i) ASSERT_TRUE(album.add(jpeg)) << "look " << i;
  auto full = album.looks();
  ASSERT_EQ(full.size(), AlbumStore::kMaxLooks);
  ASSERT_TRUE(album.add(look(0xFFD166)));
  auto after = album.looks();
  ASSERT_EQ(after.size(), AlbumStore::kMaxLooks);
  EXPECT_EQ(album.read(after.front()), look(0xFFD166));
  // The list runs from newest to oldest. With sixty looks full[59] is the one dropped, and
  // full[58] moves into last place.
  EXPECT_EQ(after.back(), full[full.size() - 2]) << "the oldest went, the second oldest is now last";
  EXPECT_TRUE(album.read(full.back()).empty());
}

TYPED_TEST(AlbumContract, RemovingTakesOutThatLookOnly) {
  AlbumStore& album = *this->store;
  for (uint32_t c : {0x111111u, 0x222222u, 0x333333u}) ASSERT_TRUE(album.add(look(c)));
  auto ids = album.looks();
  // The middle of three is removed, so a store that drops the wrong end would show up in the list.
  album.remove(ids[1]);
  EXPECT_EQ(album.looks(), (std::vector<LookId>{ids[0], ids[2]}));
  album.remove(ids[1]);
  album.remove(12345);
  EXPECT_EQ(album.looks().size(), 2u) << "an unknown id does nothing";
  // A new look after a removal is still the newest.
  ASSERT_TRUE(album.add(look(0x444444)));
  EXPECT_GT(album.looks().front(), ids[0]);
}

TYPED_TEST(AlbumContract, KeepsOnlyTheGamesOwnLooks) {
  AlbumStore& album = *this->store;
  auto whole = look(0x8FD3FF);
  // Half the bytes keep a valid JPEG start, so looking at the first bytes alone would not be
  // enough to refuse it.
  std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(whole.size() / 2));
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  const std::pair<const char*, std::vector<uint8_t>> refused[] = {
      {"nothing", {}},
      {"a JPEG cut short", cut},
      {"a JPEG of another size", look(0x8FD3FF, 640, 480)},
      {"not a JPEG", png},
      {"text", std::vector<uint8_t>(1000, 'a')},
  };
  for (const auto& [what, bytes] : refused) EXPECT_FALSE(album.add(bytes)) << what;
  EXPECT_TRUE(album.looks().empty());
}

class DesktopAlbumTest : public ::testing::Test {
 protected:
  fs::path root = scratch("folder");
  fs::path dir = root / "album";
  void TearDown() override { fs::remove_all(root); }
  // The album folder must already exist, because a file stream makes no folders and a failed write
  // goes unnoticed here. The tests therefore add a look through a store before calling this.
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
};

TEST_F(DesktopAlbumTest, ANewStoreOnTheFolderFindsTheSameLooks) {
  {
    // This store ends with the block, so the next one can learn of the looks only from the folder.
    DesktopAlbum album(dir);
    ASSERT_TRUE(album.add(look(0xFF0000)));
    ASSERT_TRUE(album.add(look(0x0000FF)));
  }
  DesktopAlbum next(dir);
  auto ids = next.looks();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(next.read(ids[0]), look(0x0000FF));
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the album folder is the user's alone";
  // rfind with position 0 matches only at the start of the name, so this is a prefix check.
  for (auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().rfind("look-", 0), 0u) << "no temporary file left: " << e.path();
}

TEST_F(DesktopAlbumTest, WhatItDidNotWriteIsPassedOverAndLeftAlone) {
  DesktopAlbum album(dir);
  ASSERT_TRUE(album.add(look(0x7FD8BE)));
  LookId good = album.looks().at(0);
  auto whole = look(0xFF8FB1);
  // The names with six digits and .jpg fit the store's pattern and must fail on their content. The
  // last three hold a whole, valid look and must be passed over for their names alone.
  const std::pair<const char*, std::vector<uint8_t>> strangers[] = {
      {"look-000100.jpg", std::vector<uint8_t>(whole.begin(), whole.begin() + 300)},  // broken
      {"look-000101.jpg", look(0xFF8FB1, 801, 600)},                                   // another size
      {"look-000102.jpg", std::vector<uint8_t>(64, 'x')},                              // not a JPEG
      {"look-000103.jpg", std::vector<uint8_t>(AlbumStore::kMaxLookBytes + 1, 0xFF)},  // too large to read
      {"holiday.jpg", whole},                                                           // not the store's name
      {"look-12.jpg", whole},                                                           // nor this
      {"look-000104.jpeg", whole},
  };
  for (const auto& [name, bytes] : strangers) write(name, bytes);
  // The link leads to a valid look, so only its being a link can rule it out.
  fs::create_symlink(dir / "holiday.jpg", dir / "look-000105.jpg");
  fs::create_directory(dir / "look-000106.jpg");
  EXPECT_EQ(album.looks(), std::vector<LookId>{good});
  for (LookId id : {100, 101, 102, 103, 105, 106}) EXPECT_TRUE(album.read(LookId(id)).empty()) << id;
  // Taking the strangers out does nothing; a new look comes after every number there.
  for (LookId id : {100, 105}) album.remove(id);
  EXPECT_TRUE(fs::exists(dir / "look-000100.jpg"));
  EXPECT_TRUE(fs::is_symlink(dir / "look-000105.jpg"));
  ASSERT_TRUE(album.add(look(0x3D1F47)));
  // The folder look-000106.jpg holds the highest number, so the new look gets 107. Numbers of
  // entries that are not looks count too, which keeps a new look from landing on an existing name.
  EXPECT_EQ(album.looks(), (std::vector<LookId>{107, good}));
  EXPECT_EQ(fs::file_size(dir / "holiday.jpg"), whole.size());
}

TEST_F(DesktopAlbumTest, CheckingAheadTakesOneFileASliceAndListsTheSame) {
  {
    DesktopAlbum album(dir);
    for (uint32_t c : {0x111111u, 0x222222u}) ASSERT_TRUE(album.add(look(c)));
  }
  // Has the store's kind of name but no JPEG inside, so it costs a slice and yet is not listed.
  write("look-000009.jpg", std::vector<uint8_t>(64, 'x'));
  write("other.jpg", look(0x333333));
  DesktopAlbum next(dir);
  int slices = 0;
  while (next.checkAhead()) ++slices;
  // The files numbered 1, 2 and 9 take a slice each, and other.jpg takes none. The call that does
  // the last file still returns true; only the one after it returns false.
  EXPECT_EQ(slices, 3) << "one slice for each file with the store's own name";
  EXPECT_FALSE(next.checkAhead());
  EXPECT_EQ(next.looks(), (std::vector<LookId>{2, 1}));
  MemoryAlbum memory;
  EXPECT_FALSE(memory.checkAhead()) << "nothing to do ahead in memory";
}

TEST_F(DesktopAlbumTest, AFileChangedSinceItWasListedIsReadAfresh) {
  DesktopAlbum album(dir);
  ASSERT_TRUE(album.add(look(0x7FD8BE)));
  LookId id = album.looks().at(0);
  // Overwrites the first look, number 1, behind the store's back after it has been listed, so an
  // earlier good check must not vouch for the new bytes.
  write("look-000001.jpg", std::vector<uint8_t>(500, 'z'));
  EXPECT_TRUE(album.read(id).empty());
  EXPECT_TRUE(album.looks().empty());
}

TEST_F(DesktopAlbumTest, AnAlbumFolderThatIsALinkIsNotUsed) {
  fs::create_directories(root / "elsewhere");
  fs::create_directory_symlink(root / "elsewhere", dir);
  DesktopAlbum album(dir);
  EXPECT_FALSE(album.add(look(0xFFFFFF)));
  // Refusing the look is not enough: nothing may have been written through the link either.
  EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
  EXPECT_TRUE(album.looks().empty());
  // The braces matter: with round brackets this line would declare a function. An empty path
  // stands for having no album folder, so adding fails and the list is empty.
  DesktopAlbum none{fs::path()};
  EXPECT_FALSE(none.add(look(0xFFFFFF)));
  EXPECT_TRUE(none.looks().empty());
}

// Sets an environment variable for one scope (unset for null) and puts it back after.
class EnvSet {
 public:
  EnvSet(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // The old value is copied before the variable is changed, because the pointer from getenv may
    // not survive setenv or unsetenv.
    if (had_) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvSet() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, and the destructor uses it again, so the name must outlive this
  // object; the tests pass literals.
  const char* name_;
  // Tells a variable that was unset from one that was set to empty text, which old_ alone could
  // not.
  bool had_ = false;
  std::string old_;
};

TEST(AlbumDir, FollowsTheDataHomeThenTheHomeFolder) {
  {
    // Both values are put back at the end of the block, so each block starts from the real
    // environment.
    EnvSet data("XDG_DATA_HOME", "/data/home"), home("HOME", "/home/kid");
    EXPECT_EQ(albumDir(), fs::path("/data/home/plum-twist/album"));
  }
  {
    EnvSet data("XDG_DATA_HOME", "relative/place"), home("HOME", "/home/kid");
    EXPECT_EQ(albumDir(), fs::path("/home/kid/.local/share/plum-twist/album")) << "a relative data home is ignored";
  }
  {
    EnvSet data("XDG_DATA_HOME", nullptr), home("HOME", nullptr);
    // With both variables unset the result depends on the machine's user entry and may be empty,
    // so only its last part and its not being under /tmp are checked.
    fs::path dir = albumDir();
    // Without HOME the user's own entry names the home; the album is never in a shared place.
    if (!dir.empty()) {
      EXPECT_EQ(dir.filename(), "album");
      EXPECT_NE(dir.string().rfind("/tmp", 0), 0u) << dir;
    }
  }
}

}  // namespace
}  // namespace plum
