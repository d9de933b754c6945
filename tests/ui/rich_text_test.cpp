// Markup in texts: sizes, colours, bold and italic; anything else shows as written.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/rich_text.h"

namespace {

using engine::TextRun;
using engine::Vec3;

// Feeds short marked-up strings to the rich text parser and compares the styled runs it returns
// with expected ones, one table row per test. Base size 20 and white are passed in each time, so a
// run without tags carries those values. A separate test covers italic and the removal of markup.
constexpr Vec3 kWhite{1, 1, 1};

struct Case {
  const char* name;
  const char* text;
  std::vector<TextRun> runs;
};
// GoogleTest finds this overload by the argument's type and prints the row's name for a parameter.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

TextRun run(const char* text, float size = 20, Vec3 color = kWhite, bool bold = false,
            float alpha = 1) {
  // The last value is italic, which stays false in the table's rows.
  return {text, size, color, alpha, bold, false};
}

// Two hex digits map to value / 255, so 80 is 128 / 255, about 0.502, in a colour channel and in
// alpha alike.
const Case kCases[] = {
    {"Plain", "Take horse to truck.", {run("Take horse to truck.")}},
    {"LoadingLabel", "<size=35>50%</size>", {run("50%", 35)}},
    {"SizeInTheMiddle", "a<size=40>b</size>c", {run("a"), run("b", 40), run("c")}},
    {"HexColour", "<color=#ff8000>hot</color>", {run("hot", 20, {1, 128.0f / 255, 0})}},
    {"HexColourWithAlpha",
     "<color=#00000080>dim</color>",
     {run("dim", 20, {0, 0, 0}, false, 128.0f / 255)}},
    {"NamedColour", "<color=red>!</color>", {run("!", 20, {1, 0, 0})}},
    {"Nested",
     "<b>x<size=30>y</size></b>",
     {run("x", 20, kWhite, true), run("y", 30, kWhite, true)}},
    {"LeftOpenRunsToTheEnd", "<size=50>big", {run("big", 50)}},
    {"StrayLessThan", "a < b", {run("a < b")}},
    {"UnknownTagShownAsWritten", "<blink>x</blink>", {run("<blink>x</blink>")}},
    {"BadSizeShownAsWritten", "<size=big>x</size>", {run("<size=big>x</size>")}},
    {"BadColourShownAsWritten", "<color=#12>x</color>", {run("<color=#12>x</color>")}},
    {"UnmatchedCloseShownAsWritten", "x</b>", {run("x</b>")}},
    {"SameStyleMerges", "<b></b>ab<i></i>c", {run("abc")}},
    {"Empty", "", {}},
};

class RichText : public ::testing::TestWithParam<Case> {};

TEST_P(RichText, SplitsIntoStyledRuns) {
  const Case& c = GetParam();
  EXPECT_EQ(engine::parseRichText(c.text, 20, kWhite), c.runs);
}

INSTANTIATE_TEST_SUITE_P(Cases, RichText, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The table's suite is registered as Cases/RichText, so this plain test can use the name RichText
// without mixing fixtures.
TEST(RichText, ItalicIsKeptAndPlainTextDropsTheMarkup) {
  auto runs = engine::parseRichText("<i>lean</i>", 20, kWhite);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].italic);
  EXPECT_EQ(engine::plainText("<size=35>50%</size> <b>done</b> a<b"), "50% done a<b");
}

}  // namespace
