#pragma once
// The bounds of headless time: a frame's length and the longest wait. Together they keep every
// frame count a scenario or the command line can ask for within 32 bits.

#include <cstdint>
#include <limits>

namespace engine::scenario {

/// The shortest and the longest headless frame, in seconds.
inline constexpr double kMinFrameSeconds = 1e-4;
inline constexpr double kMaxFrameSeconds = 1;
/// The longest wait a scenario may ask for, in seconds of unscaled time (about 27 hours).
inline constexpr double kMaxWaitSeconds = 1e5;
/// The most frames one command may run.
inline constexpr int32_t kMaxFrames = std::numeric_limits<int32_t>::max();

static_assert(kMaxWaitSeconds / kMinFrameSeconds < kMaxFrames,
              "the longest wait at the shortest frame must count its frames in 32 bits");

}  // namespace engine::scenario
