// Box2D times each step and each awake island with its profiling timer: about seven timers an
// island, two clock reads each, for the figures of b2World::GetProfile(), which the game never
// reads. Measured on the peer scene, those clock reads were a quarter to a third of a frame.
//
// Debian's shared Box2D cannot have the timer compiled out, and its source is not ours to copy.
// But the library calls the timer's three members through its procedure linkage table (they are
// exported functions, not inlined), and the dynamic linker binds such calls to a definition in
// the program first: these definitions, linked into every program built on the physics module,
// take the library's place and read no clock. This holds across Box2D updates for as long as
// the timer stays an exported class with these members; tests/physics/quiet_timer_test.cpp
// fails the day the library stops calling here.

#include "platform/physics/quiet_timer.h"

#include <box2d/b2_timer.h>

#include <atomic>

namespace {
std::atomic<uint64_t> asks{0};
}  // namespace

uint64_t engine::box2dTimerAsks() {
  return asks.load(std::memory_order_relaxed);
}

b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {
  asks.fetch_add(1, std::memory_order_relaxed);
}

void b2Timer::Reset() {
  asks.fetch_add(1, std::memory_order_relaxed);
}

float b2Timer::GetMilliseconds() const {
  asks.fetch_add(1, std::memory_order_relaxed);
  return 0;
}
