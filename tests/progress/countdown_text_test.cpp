// The countdown's display text: shortest number texts, the leading zero below 10 seconds.

#include <gtest/gtest.h>

#include "progress/TimeCounter.h"

namespace {

TEST(CountdownTextTest, ShowsMinutesAndSecondsInShortestForm) {
  struct Case {
    float minutes, seconds;
    const char* shown;
  };
  const Case cases[] = {
      {4, 5, "4:05"},
      {4, 30, "4:30"},
      {5, 20, "5:20"},
      {0, 0, "0:00"},
      {1, 0, "1:00"},
      {0, 9, "0:09"},
      {0, 10, "0:10"},
      {-1, 60, "-1:60"},
      {4, -1, "4:0-1"},
      {12, 59, "12:59"},
      {0.5f, 9.5f, "0.5:9.5"},  // 9.5 is both below 10 and above 9
      // Large and tiny values stay in plain decimal notation.
      {100000, 30, "100000:30"},
      {1e7f, 0, "10000000:00"},
      {0, 0.0001f, "0:00.0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(TimeCounter::displayText(c.minutes, c.seconds), c.shown);
  }
}

}  // namespace
