#pragma once
// Box2D's profiling timer, made quiet: see quiet_timer.cpp.

#include <cstdint>

namespace engine {

/// How many times Box2D has asked its profiling timer for anything since the program began:
/// proof that its asks reach the quiet timer and no clock.
uint64_t box2dTimerAsks();

}  // namespace engine
