#include "platform/engine/heap_policy.h"

#include <cstdlib>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void keepFreedMemoryForReuse() {
  static std::once_flag once;
  std::call_once(once, [] {
#if defined(__GLIBC__)
    // Setting the threshold fixes it: the C library would otherwise move it as blocks come and
    // go, and the first large block of a load would still be mapped afresh.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TOP_PAD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // The first few mebibytes are touched now and handed back, so that the first scene finds
    // its pages in place: a level of the game builds well within them, and each fresh 4 KiB
    // would otherwise stop its load for a fault.
    if (void* block = std::malloc(kWarmHeapBytes)) {
      volatile char* bytes = static_cast<volatile char*>(block);
      for (size_t at = 0; at < kWarmHeapBytes; at += 4096)
        bytes[at] = 0;
      std::free(block);
    }
#endif
  });
}

}  // namespace engine
