#include "progress/TimeCounter.h"

#include <charconv>

#include "analytics/CustomAnalytics.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"

RC_REGISTER_COMPONENT(TimeCounter, [](auto& k) {
  k.field("TimerText", &TimeCounter::TimerText);
  k.field("Minutes", &TimeCounter::Minutes);
  k.field("Seconds", &TimeCounter::Seconds);
  k.field("timeup", &TimeCounter::timeup);
  k.field("check", &TimeCounter::check);
  k.operation("StartTime", &TimeCounter::StartTime);
  k.operation("CountDown", &TimeCounter::CountDown);
  k.operation("StopTimer", &TimeCounter::StopTimer);
  k.operation("MinusMinute", &TimeCounter::MinusMinute);
  k.operation("MinusSeconds", &TimeCounter::MinusSeconds);
});

namespace {

// The shortest text that reads back as the same float, always in plain decimal notation:
// 5, 20, -1, 0.5, 100000 (never 1e+05, which is shorter but no clock reading).
std::string shortest(float f) {
  char buf[64];  // room for every float in fixed notation, the largest and the tiniest
  auto res = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

}  // namespace

std::string TimeCounter::displayText(float minutes, float seconds) {
  std::string text;
  if (seconds < 10) text = shortest(minutes) + ":0" + shortest(seconds);
  if (seconds > 9) text = shortest(minutes) + ":" + shortest(seconds);
  return text;
}

void TimeCounter::onFrame() {
  if (engine::Text* shown = wired(TimerText)) {
    // Neither branch matches a NaN: the text then keeps what it showed.
    if (Seconds < 10 || Seconds > 9) shown->text = displayText(Minutes, Seconds);
  }
}

void TimeCounter::StartTime() {
  startRoutine(Wait());
}

engine::Routine TimeCounter::Wait() {
  co_await engine::waitSeconds(1);
  CountDown();
}

void TimeCounter::CountDown() {
  if (!check) return;
  if (!(Seconds > 0)) {
    Minutes -= 1;
    Seconds = 60;
  }
  if (!(Minutes < 0)) Seconds -= 1;
  if (Minutes > 0 || Seconds > 0) {
    startRoutine(Wait());
    return;
  }
  if (engine::GameObject* panel = wired(timeup)) panel->setActive(true);
  recordGameplayEvent("GamePlay_TimesUp_level");
  if (engine::GameObject* sounds = engine().findActive("All Audio Sources"))
    sounds->setActive(false);
  Minutes = 0;
  Seconds = 0;
  engine().time().setTimeScale(0);
}

void TimeCounter::StopTimer() {
  Minutes = 0;
  Seconds = 0;
}

void TimeCounter::MinusMinute() {
  Minutes -= 1;
}

void TimeCounter::MinusSeconds() {
  Seconds -= 1;
}
