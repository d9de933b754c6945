// Log lines are printable: text quoted from files and players can't drive the terminal.

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace {

TEST(PrintableLine, WritesControlBytesAsHexAndKeepsTheRest) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain text, quotes \" and \\ stay", "plain text, quotes \" and \\ stay"},
      {"\x1b[2Jcleared", "\\x1B[2Jcleared"},
      {"two\nlines\r", "two\\nlines\\r"},
      {"tab\there", "tab\\there"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7F"},
      // U+009B, a control sequence introducer on some terminals; other UTF-8 stays.
      {"csi\xc2\x9b"
       "31m",
       "csi\\xC2\\x9B31m"},
      {"Pferd\xc3\xa4 \xc2\xa0 \xe2\x82\xac", "Pferd\xc3\xa4 \xc2\xa0 \xe2\x82\xac"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::printableLine(c.text), c.shown) << c.shown;
}

TEST(PrintableLine, EverySinkGetsThePrintableLine) {
  engine::Log log;
  engine::LogCapture capture(log);
  log.error("unknown kind \"Te\x1b[31mxt\"");
  ASSERT_EQ(capture.errors().size(), 1u);
  EXPECT_EQ(capture.errors()[0], "unknown kind \"Te\\x1B[31mxt\"");
}

}  // namespace
