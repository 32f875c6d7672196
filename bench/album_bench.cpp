// Her album on the desktop: listing a full album of 60 looks the first time (each file read and
// checked as a whole JPEG of the saved size) and again (checked once per file), keeping one more
// look in a full album (the oldest going), and the check of one look.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/desktop/DesktopAlbum.h"
#include "platform/image/Jpeg.h"

namespace {

using namespace plum;
namespace fs = std::filesystem;

// A look as busy as a saved one (soft gradients, stripes and speckle), at the saved quality.
const std::vector<uint8_t>& look() {
  static const std::vector<uint8_t> jpeg = [] {
    Bitmap b(AlbumStore::kLookWidth, AlbumStore::kLookHeight);
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        uint32_t r = uint32_t(128 + 127 * std::sin(x * 0.02)), g = uint32_t((x * 7 + y * 3) & 0xFF),
                 bl = uint32_t(((x / 40 + y / 40) & 1) ? 200 : 90) ^ uint32_t((x * y) & 15);
        b.at(x, y) = 0xFF000000u | (r << 16) | (g << 8) | (bl & 0xFF);
      }
    return encodeJpeg(b, 100);
  }();
  return jpeg;
}

struct FullAlbum {
  fs::path dir = fs::temp_directory_path() / ("plum-album-bench-" + std::to_string(::getpid())) / "album";
  FullAlbum() {
    fs::remove_all(dir.parent_path());
    DesktopAlbum album(dir);
    for (size_t i = 0; i < AlbumStore::kMaxLooks; ++i) album.add(look());
  }
  ~FullAlbum() { fs::remove_all(dir.parent_path()); }
};

void BM_AlbumListFirstTime(benchmark::State& state) {
  FullAlbum full;
  for (auto _ : state) {
    DesktopAlbum album(full.dir);
    benchmark::DoNotOptimize(album.looks());
  }
  state.counters["lookBytes"] = double(look().size());
}
BENCHMARK(BM_AlbumListFirstTime)->Unit(benchmark::kMillisecond);

void BM_AlbumListAgain(benchmark::State& state) {
  FullAlbum full;
  DesktopAlbum album(full.dir);
  album.looks();
  for (auto _ : state) benchmark::DoNotOptimize(album.looks());
}
BENCHMARK(BM_AlbumListAgain)->Unit(benchmark::kMillisecond);

// One slice of the idle work: a file checked ahead of the first listing.
void BM_AlbumCheckAheadSlice(benchmark::State& state) {
  FullAlbum full;
  std::unique_ptr<DesktopAlbum> album;
  for (auto _ : state) {
    state.PauseTiming();
    if (!album || !album->checkAhead()) album = std::make_unique<DesktopAlbum>(full.dir);
    state.ResumeTiming();
    benchmark::DoNotOptimize(album->checkAhead());
  }
}
BENCHMARK(BM_AlbumCheckAheadSlice)->Unit(benchmark::kMillisecond);

void BM_AlbumAddToFull(benchmark::State& state) {
  FullAlbum full;
  DesktopAlbum album(full.dir);
  album.looks();
  for (auto _ : state) benchmark::DoNotOptimize(album.add(look()));
}
BENCHMARK(BM_AlbumAddToFull)->Unit(benchmark::kMillisecond);

void BM_LookCheck(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(isLookPicture(look()));
}
BENCHMARK(BM_LookCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
