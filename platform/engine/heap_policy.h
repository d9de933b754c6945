#pragma once
// How the process's heap treats memory a scene gives back.

#include <cstddef>

namespace engine {

/// How much heap `keepFreedMemoryForReuse` touches up front: more than a level of the game
/// takes to build.
inline constexpr size_t kWarmHeapBytes = size_t{4} << 20;

/// Keeps memory that a scene frees in the heap for the next one, instead of handing it back to
/// the system and asking for fresh pages again: a fresh page costs a fault on first touch,
/// which is a good part of loading a scene. Blocks up to 8 MiB come from the heap (larger ones
/// are still mapped on their own), the heap grows a mebibyte at a time, and freed memory is
/// returned to the system only once 128 MiB of it lie unused at the heap's end. The first
/// `kWarmHeapBytes` are touched at once, so that the first scene does not fault on them
/// either. The price is that the process holds at least those 4 MiB, and then its largest
/// scene's memory, until it exits. A program calls it first thing (so that what start-up frees
/// serves the first scene too); the engine's constructor calls it as well. The first call sets
/// the policy, later ones do nothing. Where the C library offers no such settings, it does
/// nothing.
void keepFreedMemoryForReuse();

}  // namespace engine
