#pragma once
// A JSON reader that keeps the line and column of every value and every object key, so that
// scene data can be checked with errors that point at the exact spot in the file. Strict
// JSON (RFC 8259): no comments, no trailing commas, duplicate keys are an error.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::json {

/// 1-based line and column (columns count characters, not bytes).
struct Position {
  int line = 1;
  int column = 1;
};

enum class Type { Null, Bool, Int, Float, String, Array, Object };

struct Member;

struct Value {
  Type type = Type::Null;
  Position at;
  bool boolean = false;
  /// Type::Int: a whole number without fraction or exponent that fits 64 bits.
  int64_t integer = 0;
  /// Type::Float, and Type::Int as a double.
  double number = 0;
  std::string text;
  std::vector<Value> items;
  std::vector<Member> members;

  bool isNull() const { return type == Type::Null; }
  bool isNumber() const { return type == Type::Int || type == Type::Float; }
  /// The member with that key, or nullptr (also when this is no object).
  const Value* find(std::string_view key) const;
  const Member* findMember(std::string_view key) const;
};

struct Member {
  std::string key;
  Position keyAt;
  Value value;
};

/// "null", "boolean", "integer", "number", "text", "array", "object".
const char* typeName(Type type);
/// A short description of a value for error messages: `text "abc"`, `number 2.5`, `array`.
std::string describe(const Value& value);

struct ParseError {
  Position at;
  std::string message;
};

/// Parses a whole document. On failure returns false and fills `error`. Nesting deeper than
/// `maxDepth` is an error, so hostile input cannot exhaust the stack.
bool parse(std::string_view text, Value& out, ParseError& error, int maxDepth = 128);

}  // namespace engine::json
