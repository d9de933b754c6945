#pragma once
// The level countdown: minutes and seconds, shown every frame, one second off per second of
// game time once started; at zero the time-up panel shows and the game freezes.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/time/routine.h"
#include "platform/ui/text.h"

class TimeCounter : public engine::Component {
 public:
  engine::Ref<engine::Text> TimerText;
  /// Remaining whole minutes; written by the level set-up.
  float Minutes = 0;
  /// Remaining seconds within the minute; written by the level set-up.
  float Seconds = 0;
  /// The time-up panel.
  engine::ObjectRef timeup;
  /// The countdown ticks only while true; set by the start-up step.
  bool check = false;

  void onStart() override { check = true; }
  void onFrame() override;

  /// Launches a tick chain: one tick per second of game time until time up. Each call
  /// launches another, independent chain.
  void StartTime();
  /// One tick.
  void CountDown();
  void StopTimer();
  void MinusMinute();
  void MinusSeconds();

  /// The display text for a remaining time: "4:05", "4:30", "-1:60", "4:0-1".
  static std::string displayText(float minutes, float seconds);

 private:
  engine::Routine Wait();
};
