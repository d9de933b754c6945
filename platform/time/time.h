#pragma once
// Game time: a global time scale, scaled and unscaled frame time, and the fixed step.
//
// A frame counts for at most `kMaxFrameDelta` of unscaled time: after a window drag or a
// debugger stop the game resumes where it was instead of running seconds of physics at once.
// However long the frame and whatever the time scale, at most `kMaxFixedStepsPerFrame` fixed
// steps run in one frame; scaled time beyond that backlog is dropped, so one slow frame never
// makes the next ones slower.

#include <cstdint>

namespace engine {

class Time {
 public:
  /// Length of one fixed step, in seconds of scaled time.
  static constexpr float kFixedStep = 0.02f;
  /// The longest a frame counts for, in seconds: longer frames are clamped to it.
  static constexpr double kMaxFrameDelta = 0.25;
  /// The most fixed steps that one frame runs.
  static constexpr int kMaxFixedStepsPerFrame = 12;

  float timeScale() const { return timeScale_; }
  /// Sets the global time scale (0 freezes scaled time); survives scene loads.
  void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

  /// Scaled seconds of this frame; inside a fixed step, the fixed step's length.
  float deltaTime() const { return inFixedStep_ ? kFixedStep : delta_; }
  /// Unscaled seconds of this frame.
  float unscaledDeltaTime() const { return unscaledDelta_; }
  float fixedDeltaTime() const { return kFixedStep; }
  /// Scaled seconds since the engine started.
  double time() const { return scaledTime_; }
  /// Unscaled ("real") seconds since the engine started. Headless, this is the simulated clock.
  double realtime() const { return realtime_; }
  /// Frames begun since the engine started; the first frame is 1.
  uint64_t frameCount() const { return frame_; }

  // Driven by the engine's frame.
  /// Starts a frame of `unscaledSeconds`, clamped to `kMaxFrameDelta`.
  void beginFrame(double unscaledSeconds);
  /// True when one more fixed step is due in this frame; consumes it.
  bool takeFixedStep();
  void setInFixedStep(bool inside) { inFixedStep_ = inside; }

 private:
  float timeScale_ = 1;
  float delta_ = 0;
  float unscaledDelta_ = 0;
  double scaledTime_ = 0;
  double realtime_ = 0;
  double fixedAccumulator_ = 0;
  uint64_t frame_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
