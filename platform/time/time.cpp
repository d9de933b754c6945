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
  if (fixedAccumulator_ + kSlack < kFixedStep) return false;
  fixedAccumulator_ -= kFixedStep;
  return true;
}

}  // namespace engine
