#include "RasterMemory.h"

#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plum::render {

namespace {

#if defined(__linux__)
struct Mapping {
  void* start;
  size_t bytes;  // whole pages
};

// Mappings of rasters let go since the last releaseFreedRasters(), for the next rasters to take.
struct FreedMappings {
  std::mutex lock;
  std::vector<Mapping> list;
  size_t heldBytes = 0;  // the mappings of rasters not let go
};

FreedMappings& freed() {
  // Never destroyed: surfaces may still be let go while the process exits.
  static auto* f = new FreedMappings;
  return *f;
}

void letGo(void* data) {
  auto* m = static_cast<Mapping*>(data);
  {
    FreedMappings& f = freed();
    std::lock_guard<std::mutex> hold(f.lock);
    f.list.push_back(*m);
    f.heldBytes -= m->bytes;
  }
  delete m;
}

size_t wholePages(size_t bytes) {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// The smallest freed mapping that holds `bytes`, cut down to them and cleared; or a new one.
void* mappingFor(size_t bytes) {
  {
    FreedMappings& f = freed();
    std::lock_guard<std::mutex> hold(f.lock);
    auto best = f.list.end();
    for (auto it = f.list.begin(); it != f.list.end(); ++it)
      if (it->bytes >= bytes && (best == f.list.end() || it->bytes < best->bytes)) best = it;
    if (best != f.list.end()) {
      Mapping m = *best;
      f.list.erase(best);
      if (m.bytes > bytes) munmap(static_cast<char*>(m.start) + bytes, m.bytes - bytes);
      std::memset(m.start, 0, bytes);
      f.heldBytes += bytes;
      return m.start;
    }
  }
  void* start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) return nullptr;
  FreedMappings& f = freed();
  std::lock_guard<std::mutex> hold(f.lock);
  f.heldBytes += bytes;
  return start;  // a fresh mapping reads as zeros
}
#endif

}  // namespace

void keepRastersInOwnMappings() {
#if defined(__GLIBC__)
  // The largest threshold glibc takes: scratch pictures up to 32 MiB come from the heap. Setting
  // it stops glibc moving the thresholds itself, so the heap's top is kept too, until told.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

SurfaceRef newRasterSurface(cairo_format_t format, int width, int height) {
#if defined(__linux__)
  const int stride = cairo_format_stride_for_width(format, width);
  const size_t bytes = width > 0 && height > 0 && stride > 0 ? size_t(stride) * size_t(height) : 0;
  if (bytes >= kOwnMappingBytes) {
    const size_t pages = wholePages(bytes);
    if (void* start = mappingFor(pages)) {
      cairo_surface_t* s =
          cairo_image_surface_create_for_data(static_cast<unsigned char*>(start), format, width, height, stride);
      static cairo_user_data_key_t owner;
      auto* mapping = new Mapping{start, pages};
      if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
          cairo_surface_set_user_data(s, &owner, mapping, letGo) == CAIRO_STATUS_SUCCESS)
        return SurfaceRef(s);
      cairo_surface_destroy(s);
      letGo(mapping);
    }
  }
#endif
  return SurfaceRef(cairo_image_surface_create(format, width, height));
}

void releaseFreedRasters() {
#if defined(__linux__)
  std::vector<Mapping> gone;
  {
    FreedMappings& f = freed();
    std::lock_guard<std::mutex> hold(f.lock);
    gone.swap(f.list);
  }
  for (const Mapping& m : gone) munmap(m.start, m.bytes);
#endif
}

RasterMappings rasterMappings() {
  RasterMappings r;
#if defined(__linux__)
  FreedMappings& f = freed();
  std::lock_guard<std::mutex> hold(f.lock);
  r.held = f.heldBytes;
  for (const Mapping& m : f.list) r.waiting += m.bytes;
#endif
  return r;
}

void returnFreeHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace plum::render
