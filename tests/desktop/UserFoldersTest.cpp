// Where the game's own data folder is, by the environment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/desktop/UserFolders.h"

namespace plum {
namespace {

// Sets or unsets an environment variable for the life of the object.
class EnvValue {
 public:
  EnvValue(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string before the change, since setenv or unsetenv may
    // invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    // Null unsets the variable while "" sets it to empty; the cases below need both.
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvValue() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the test passes literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserFoldersTest, TheDataFolderFollowsXdgDataHomeElseHome) {
  struct Case {
    const char* home;
    const char* dataHome;
    const char* expected;
  };
  // An empty or relative XDG_DATA_HOME counts as unset, and without a usable HOME either, the path
  // is empty.
  const Case cases[] = {
      {"/home/ann", "/srv/data", "/srv/data/plum-twist"},
      {"/home/ann", nullptr, "/home/ann/.local/share/plum-twist"},
      {"/home/ann", "", "/home/ann/.local/share/plum-twist"},
      {"/home/ann", "relative/data", "/home/ann/.local/share/plum-twist"},
      {nullptr, "/srv/data", "/srv/data/plum-twist"},
      {nullptr, nullptr, ""},
      {"", "relative", ""},
  };
  for (const Case& c : cases) {
    // Both objects end with each pass, restoring the environment before the next case.
    EnvValue home("HOME", c.home), data("XDG_DATA_HOME", c.dataHome);
    EXPECT_EQ(dataDir().string(), c.expected) << "HOME " << (c.home ? c.home : "unset") << ", XDG_DATA_HOME "
                                              << (c.dataHome ? c.dataHome : "unset");
  }
}

}  // namespace
}  // namespace plum
