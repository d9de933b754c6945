// The heap policy: once it is set, a scene's first few mebibytes of small blocks land on pages
// that are already in place, so building a level does not stop on a page fault per 4 KiB.

#include "platform/engine/heap_policy.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdlib>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define RC_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RC_OWN_ALLOCATOR 1
#endif
#endif

namespace {

[[maybe_unused]] long pageFaultsSoFar() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

TEST(HeapPolicy, AFirstSceneSizedRunOfSmallBlocksFindsItsPagesInPlace) {
#if !defined(__GLIBC__) || defined(RC_OWN_ALLOCATOR)
  GTEST_SKIP() << "the policy applies to the C library's own heap";
#else
  engine::keepFreedMemoryForReuse();
  // Half the touched heap, in blocks the size of a scene's objects and lists, each written
  // through, as a load writes what it builds.
  constexpr size_t kBlock = 256, kTotal = engine::kWarmHeapBytes / 2;
  std::vector<void*> blocks;
  blocks.reserve(kTotal / kBlock);
  const long before = pageFaultsSoFar();
  for (size_t made = 0; made < kTotal; made += kBlock) {
    auto* bytes = static_cast<volatile char*>(std::malloc(kBlock));
    ASSERT_NE(bytes, nullptr);
    for (size_t at = 0; at < kBlock; at += 64)
      bytes[at] = 1;
    blocks.push_back(const_cast<char*>(bytes));
  }
  const long faults = pageFaultsSoFar() - before;
  for (void* block : blocks)
    std::free(block);
  // Fresh pages would cost one fault each: 512 for these 2 MiB.
  EXPECT_LT(faults, 32) << faults << " page faults for " << kTotal << " bytes of small blocks";
#endif
}

}  // namespace
