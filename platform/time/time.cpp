#include "platform/time/time.h"

namespace engine {

void Time::beginFrame(double unscaledSeconds) {
  ++frame_;
  unscaledDelta_ = static_cast<float>(unscaledSeconds);
  realtime_ += unscaledSeconds;
  double scaled = unscaledSeconds * timeScale_;
  delta_ = static_cast<float>(scaled);
  scaledTime_ += scaled;
  fixedAccumulator_ += scaled;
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
