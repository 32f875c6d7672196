#include "RasterMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plum::render {

void keepRastersInOwnMappings() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, int(kOwnMappingBytes));
#endif
}

}  // namespace plum::render
