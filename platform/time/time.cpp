#include "platform/time/time.h"

#include <algorithm>

namespace engine {

void Time::beginFrame(double unscaledSeconds) {
  ++frame_;
  double unscaled = std::min(unscaledSeconds, kMaxFrameDelta);
  unscaledDelta_ = static_cast<float>(unscaled);
  realtime_ += unscaled;
  double scaled = unscaled * timeScale_;
  delta_ = static_cast<float>(scaled);
  scaledTime_ += scaled;
  constexpr double kMaxBacklog = kMaxFixedStepsPerFrame * static_cast<double>(kFixedStep);
  fixedAccumulator_ = std::min(fixedAccumulator_ + scaled, kMaxBacklog);
}

bool Time::takeFixedStep() {
  // The small slack keeps a run of 1/60 s frames from losing a step to rounding.
  constexpr double kSlack = 1e-9;
  // A freeze takes effect at once, even between the steps of one frame: a level that ends in
  // a fixed step gets no further physics. The frozen time is dropped, not made up later.
  if (timeScale_ == 0) {
    fixedAccumulator_ = 0;
    return false;
  }
  if (fixedAccumulator_ + kSlack < kFixedStep) return false;
  fixedAccumulator_ -= kFixedStep;
  return true;
}

}  // namespace engine
