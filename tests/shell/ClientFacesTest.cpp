// The clients' own face drawings: each client but the first draws every face drawing from a file
// of her own, which covers the same viewBox as the first client's (so that every hair piece,
// make-up option and dress placed by the first one's bounds sits on her), and her recolouring
// names those files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/core/Symbol.h"
#include "shell/Clients.h"
#include "shell/Game.h"

namespace plum {
namespace {

namespace fs = std::filesystem;

std::string textOf(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string viewBoxOf(const std::string& svg) {
  std::smatch m;
  static const std::regex box(R"re(<svg[^>]*viewBox="([^"]*)")re");
  return std::regex_search(svg, m, box) ? m[1].str() : std::string();
}

TEST(ClientFaces, EachClientsFileCoversTheFirstClientsViewBox) {
  const fs::path art = contentDir() / "art";
  for (int n = 2; n <= kClientCount; ++n) {
    const Client& c = kClients[size_t(n - 1)];
    ASSERT_FALSE(c.faces.empty()) << c.name << " has a face of her own";
    for (const char* src : kClientFaceDrawings) {
      const std::string hers = clientFaceFile(c, src);
      ASSERT_NE(hers, src) << c.name;
      const std::string first = textOf(art / src), own = textOf(art / hers);
      ASSERT_FALSE(own.empty()) << hers << " is missing";
      EXPECT_EQ(viewBoxOf(own), viewBoxOf(first)) << hers << " against " << src;
      EXPECT_NE(own, first) << hers << " is drawn, not copied";
    }
  }
}

TEST(ClientFaces, HerRecolouringDrawsHerFilesAndTheFirstClientKeepsTheFilesOwn) {
  EXPECT_TRUE(clientRecolour(1).files.empty());
  EXPECT_EQ(clientFaceFile(kClients[0], "figure/head/head_calm.svg"), "figure/head/head_calm.svg");
  const Recolour second = clientRecolour(2);
  ASSERT_EQ(second.files.size(), std::size(kClientFaceDrawings));
  EXPECT_EQ(second.files[3].from, "figure/head/head_calm.svg");
  EXPECT_EQ(second.files[3].to, "figure/head/head_calm_ayo.svg");
  EXPECT_EQ(clientRecolour(3).files[3].to, "figure/head/head_calm_lucia.svg");
}

}  // namespace
}  // namespace plum
