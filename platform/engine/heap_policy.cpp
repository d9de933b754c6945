#include "platform/engine/heap_policy.h"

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
#endif
  });
}

}  // namespace engine
