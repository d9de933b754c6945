// The position-keeping JSON reader: values and their positions, and the exact error for each
// kind of malformed input.

#include <gtest/gtest.h>

#include <string>

#include "platform/data/json_with_positions.h"

namespace {

using engine::json::Document;
using engine::json::ParseError;
using engine::json::Type;

// A value keeps what only its own type uses in one shared place: empty containers beside
// full ones, and whole numbers (both as integer and as double), must still read back right.
TEST(Json, EveryTypeReadsBackBesideTheOthers) {
  Document doc;
  ParseError error;
  ASSERT_TRUE(engine::json::parse(
      R"([[], {}, [1, 2], {"k": "v"}, "", 9007199254740993, -0.5, false, null, [[]], {"e": {}}])",
      doc, error))
      << error.message;
  const auto& v = doc.root().items;
  // The count has to hold before the fixed indexes 0 to 10 below are used, hence ASSERT and not
  // EXPECT.
  ASSERT_EQ(v.size(), 11u);
  EXPECT_EQ(v[0].type, Type::Array);
  EXPECT_TRUE(v[0].items.empty());
  EXPECT_EQ(v[1].type, Type::Object);
  EXPECT_TRUE(v[1].members.empty());
  // Looking up a key in an object without members gives null, not an error; the same holds for the
  // null value at index 8.
  EXPECT_EQ(v[1].find("k"), nullptr);
  ASSERT_EQ(v[2].items.size(), 2u);
  EXPECT_EQ(v[2].items[1].integer, 2);
  ASSERT_NE(v[3].find("k"), nullptr);
  EXPECT_EQ(v[3].find("k")->text, "v");
  EXPECT_EQ(v[4].type, Type::String);
  EXPECT_TRUE(v[4].text.empty());
  EXPECT_EQ(v[5].type, Type::Int);
  EXPECT_EQ(v[5].integer, 9007199254740993);  // beyond a double's exact whole numbers
  // The value is 2^53 + 1, which a double can't hold, so it rounds to 2^53, ending in 992. A
  // reader that went through the double would lose the last digit of the integer too.
  EXPECT_EQ(v[5].number, 9007199254740992.0);
  EXPECT_EQ(v[6].type, Type::Float);
  EXPECT_EQ(v[6].number, -0.5);
  EXPECT_EQ(v[7].type, Type::Bool);
  EXPECT_FALSE(v[7].boolean);
  EXPECT_TRUE(v[8].isNull());
  EXPECT_EQ(v[8].find("k"), nullptr);  // no object, no members
  ASSERT_EQ(v[9].items.size(), 1u);
  EXPECT_TRUE(v[9].items[0].items.empty());
  ASSERT_NE(v[10].find("e"), nullptr);
  EXPECT_TRUE(v[10].find("e")->members.empty());
}

// Lines and columns count from 1, and a key has a position of its own (keyAt) beside that of its
// value (at).
TEST(Json, ValuesKeepTheirLineAndColumn) {
  Document doc;
  ParseError error;
  ASSERT_TRUE(engine::json::parse("{\n  \"a\": [1, -2.5e1, true],\n\t\"b\": null, \"c\": \"x\"\n}",
                                  doc, error))
      << error.message;
  const auto& root = doc.root();
  ASSERT_EQ(root.type, Type::Object);
  ASSERT_EQ(root.members.size(), 3u);
  const auto& a = root.members[0];
  EXPECT_EQ(a.key, "a");
  // The key stands on the second line behind two spaces, so its opening quote is column 3.
  EXPECT_EQ(a.keyAt.line, 2);
  EXPECT_EQ(a.keyAt.column, 3);
  ASSERT_EQ(a.value.items.size(), 3u);
  EXPECT_EQ(a.value.items[0].type, Type::Int);
  EXPECT_EQ(a.value.items[0].integer, 1);
  // A fraction or an exponent makes a number a Float even when its value is whole: -2.5e1 is -25.
  EXPECT_EQ(a.value.items[1].type, Type::Float);
  EXPECT_EQ(a.value.items[1].number, -25.0);
  // On that line the key takes columns 3 to 5, the bracket is 8, the 1 is 9, and the minus sign
  // comes at 12.
  EXPECT_EQ(a.value.items[1].at.column, 12);
  EXPECT_TRUE(a.value.items[2].boolean);
  const auto* b = root.find("b");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->isNull());
  EXPECT_EQ(b->at.line, 3);
  EXPECT_EQ(b->at.column, 7);  // a tab counts as one column
  EXPECT_EQ(root.find("c")->text, "x");
  EXPECT_EQ(root.find("zzz"), nullptr);
}

TEST(Json, EscapesAndNonAsciiTextDecodeAndColumnsCountCharacters) {
  Document doc;
  ParseError error;
  ASSERT_TRUE(engine::json::parse(
      "\xEF\xBB\xBF[\"caf\xC3\xA9\", \"a\\\"b\\\\c\\/\\n\", \"\\u00e9\\ud83d\\ude00\", 7]", doc,
      error))
      << error.message;
  const auto& items = doc.root().items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, "caf\xC3\xA9");
  EXPECT_EQ(items[1].text, "a\"b\\c/\n");
  // The first escape becomes the two bytes of U+00E9. The next two are a surrogate pair that must
  // be joined into one character, U+1F600, which takes four bytes in UTF-8.
  EXPECT_EQ(items[2].text, "\xC3\xA9\xF0\x9F\x98\x80");
  // The byte-order mark is no column; "café" is 6 columns wide, not 7 bytes.
  EXPECT_EQ(items[0].at.column, 2);
  // The first text covers columns 2 to 7 with its quotes, then come the comma at 8 and a space at
  // 9. Counting bytes would give 11.
  EXPECT_EQ(items[1].at.column, 10);
}

TEST(Json, WholeNumbersBeyondSixtyFourBitsStayNumbers) {
  Document doc;
  ParseError error;
  ASSERT_TRUE(engine::json::parse("[9223372036854775807, 99999999999999999999]", doc, error));
  // The largest signed 64-bit value is still an Int. The second number has 20 digits and does not
  // fit, so it falls back to a double instead of being refused.
  EXPECT_EQ(doc.root().items[0].type, Type::Int);
  EXPECT_EQ(doc.root().items[1].type, Type::Float);
  EXPECT_DOUBLE_EQ(doc.root().items[1].number, 1e20);
}

// A key's column counts the characters before it, also those of texts in several bytes.
TEST(Json, KeysAfterNonAsciiTextsKeepCharacterColumns) {
  Document doc;
  ParseError error;
  ASSERT_TRUE(engine::json::parse("{\"\xC3\xA9\": 1, \"b\": \"\\u00e9\", \"c\": 2}", doc, error))
      << error.message;
  const auto& m = doc.root().members;
  ASSERT_EQ(m.size(), 3u);
  // The key before it is three columns wide with its quotes, 2 to 4, although it takes four bytes;
  // a count in bytes would say 11.
  EXPECT_EQ(m[1].keyAt.column, 10);
  EXPECT_EQ(m[1].value.text, "\xC3\xA9");
  EXPECT_EQ(m[2].keyAt.column, 25);  // an escape is as wide as it is written
}

// One malformed text with the single error it must give. The name becomes part of the test's name,
// so it has to be unique and made of letters and digits. The text is a std::string because some
// cases contain a zero byte, which would end a C string early.
struct BadJson {
  const char* name;
  std::string text;
  int line;
  int column;
  const char* message;
};

class MalformedJson : public ::testing::TestWithParam<BadJson> {};

// Checks the message and the position together, as the position depends on the mistake. An
// unterminated text is reported at its opening quote ("[\"abc" gives column 2), a leading zero at
// the digit after it ("[012]" gives 3), and 200 open brackets at the first one beyond the limit of
// 128, column 129.
TEST_P(MalformedJson, IsOneErrorAtTheFaultyCharacter) {
  const BadJson& c = GetParam();
  Document doc;
  ParseError error;
  // parse() must report failure by its result as well; the error is only read after that.
  EXPECT_FALSE(engine::json::parse(c.text, doc, error));
  EXPECT_EQ(error.message, c.message);
  EXPECT_EQ(error.at.line, c.line);
  EXPECT_EQ(error.at.column, c.column);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EachMistake, MalformedJson, ::testing::Values(
  BadJson{"Empty", "  \n ", 2, 2, "the file is empty; expected a JSON value"},
  BadJson{"TrailingComma", "[1, 2,]", 1, 7, "expected a value, found ']'"},
  BadJson{"TrailingCommaInObject", "{\"a\": 1,}", 1, 9, "expected a key in double quotes, found '}'"},
  BadJson{"MissingColon", "{\"a\" 1}", 1, 6, "expected ':' after the key, found '1'"},
  BadJson{"Comment", "// scene\n{}", 1, 1, "expected a value, found '/'"},
  BadJson{"SingleQuotes", "{'a': 1}", 1, 2, "expected a key in double quotes, found '''"},
  BadJson{"Unterminated", "[\"abc", 1, 2, "unterminated text (no closing '\"')"},
  BadJson{"NewlineInText", "[\"ab\ncd\"]", 1, 2, "unterminated text (no closing '\"' on its line)"},
  BadJson{"ControlCharacter", "[\"a\tb\"]", 1, 4, "control character in a text; write it as an escape"},
  BadJson{"UnknownEscape", "[\"a\\qb\"]", 1, 5, "unknown escape '\\q' in a text"},
  BadJson{"EscapedNewline", "[\"a\\\nb\"]", 1, 5, "unknown escape ('\\' followed by byte 0x0A) in a text"},
  BadJson{"LoneSurrogate", "[\"\\udc00\"]", 1, 9, "unpaired surrogate in a \\u escape"},
  BadJson{"BadHex", "[\"\\u12G4\"]", 1, 7, "expected a hex digit in a \\u escape, found 'G'"},
  BadJson{"InvalidUtf8", "[\"\xC3\x28\"]", 1, 3, "invalid UTF-8 in a text"},
  BadJson{"OverlongUtf8", "[\"\xE0\x80\xAF\"]", 1, 3, "invalid UTF-8 in a text"},
  BadJson{"LeadingZero", "[012]", 1, 3, "a number may not start with 0 followed by more digits"},
  BadJson{"BareDecimalPoint", "[1.]", 1, 4, "expected a digit after the decimal point, found ']'"},
  BadJson{"HugeNumber", "[1e999]", 1, 2, "number 1e999 is out of range"},
  BadJson{"Bareword", "[yes]", 1, 2, "expected a value, found 'y'"},
  BadJson{"TwoDocuments", "{} {}", 1, 4, "unexpected text after the end of the JSON document"},
  BadJson{"DuplicateKey", "{\"a\": 1,\n \"a\": 2}", 2, 2, "duplicate key \"a\" (first at line 1)"},
  BadJson{"BinaryByte", std::string("[\x01]"), 1, 2, "expected a value, found byte 0x01"},
  BadJson{"TooDeep", std::string(200, '[') + std::string(200, ']'), 1, 129, "nesting deeper than 128 levels"},
  BadJson{"MisspeltLiteral", "[tru]", 1, 2, "expected a value, found 't'"},
  BadJson{"MinusAlone", "[-]", 1, 3, "expected a digit, found ']'"},
  BadJson{"BareExponent", "[1e]", 1, 4, "expected a digit in the exponent, found ']'"},
  BadJson{"LeadingZeroInObject", "{\"a\": 01}", 1, 8, "a number may not start with 0 followed by more digits"},
  BadJson{"MissingComma", "[1 2]", 1, 4, "expected ',' or ']' after an array element, found '2'"},
  BadJson{"UnclosedObject", "{\"a\": 1", 1, 8, "expected ',' or '}', found the end of the file"},
  BadJson{"ZeroByteAfterTheDocument", std::string("{}\0 ", 4), 1, 3, "unexpected text after the end of the JSON document"},
  BadJson{"ZeroByteInText", std::string("[\"a\0\"]", 6), 1, 4, "control character in a text; write it as an escape"},
  BadJson{"UnfinishedUnicodeEscape", "[\"\\u12", 1, 7, "unfinished \\u escape"},
  BadJson{"HighSurrogateAlone", "[\"\\ud800x\"]", 1, 9, "unpaired surrogate in a \\u escape"},
  BadJson{"InvalidUtf8BeforeABadEscape", "[\"\xC3(\\q\"]", 1, 3, "invalid UTF-8 in a text"},
  BadJson{"BadEscapeAfterNonAscii", "[\"\xC3\xA9\\q\"]", 1, 5, "unknown escape '\\q' in a text"},
  BadJson{"UnterminatedOnALaterLine", "[1,\n \"ab", 2, 2, "unterminated text (no closing '\"')"}
), [](const auto& param) { return std::string(param.param.name); });
// clang-format on

}  // namespace
