#pragma once
// A JSON reader that keeps the line and column of every value and every object key, so that
// scene data can be checked with errors that point at the exact spot in the file. Strict
// JSON (RFC 8259): no comments, no trailing commas, duplicate keys are an error.
//
// Values are plain views into their Document (texts into its copy of the source, lists into
// its arena), so a large scene parses with few allocations and nothing to free one by one.
// A Value is valid as long as the Document it came from.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory_resource>
#include <string>
#include <string_view>

namespace engine::json {

/// 1-based line and column (columns count characters, not bytes).
struct Position {
  int line = 1;
  int column = 1;
};

enum class Type : uint8_t { Null, Bool, Int, Float, String, Array, Object };

/// The elements of an array or the members of an object.
template <class T>
struct List {
  const T* first = nullptr;
  size_t count = 0;
  const T* begin() const { return first; }
  const T* end() const { return first + count; }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const T& operator[](size_t i) const { return first[i]; }
};

struct Member;

struct Value {
  Type type = Type::Null;
  bool boolean = false;
  Position at;
  /// Type::Int: a whole number without fraction or exponent that fits 64 bits.
  int64_t integer = 0;
  /// Type::Float, and Type::Int as a double.
  double number = 0;
  /// Type::String, escapes resolved.
  std::string_view text;
  List<Value> items;
  List<Member> members;

  bool isNull() const { return type == Type::Null; }
  bool isNumber() const { return type == Type::Int || type == Type::Float; }
  /// The member with that key, or nullptr (also when this is no object).
  const Value* find(std::string_view key) const;
  const Member* findMember(std::string_view key) const;
};

struct Member {
  std::string_view key;
  Position keyAt;
  Value value;
};

/// A parsed document: owns everything its values view.
class Document {
 public:
  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const Value& root() const { return root_; }

 private:
  friend class Parser;
  friend bool parse(std::string_view, Document&, struct ParseError&, int);
  friend bool parseBorrowed(std::string_view, Document&, struct ParseError&, int);
  std::string source_;
  std::string_view text_;              // source_, or the caller's text for a borrowed parse
  std::deque<std::string> unescaped_;  // texts with escapes; a deque keeps them in place
  std::pmr::monotonic_buffer_resource arena_;
  Value root_;
};

/// "null", "boolean", "integer", "number", "text", "array", "object".
const char* typeName(Type type);
/// A short description of a value for error messages: `text "abc"`, `number 2.5`, `array`.
std::string describe(const Value& value);
/// `text` fit for one line of a message: control characters are written as escapes (\n,
/// \t, \x01), so that data cannot break an error line in two or forge another.
std::string oneLine(std::string_view text);

struct ParseError {
  Position at;
  std::string message;
};

/// Parses a whole document (into a fresh `out`). On failure returns false and fills
/// `error`. Nesting deeper than `maxDepth` is an error, so hostile input cannot exhaust the
/// stack.
bool parse(std::string_view text, Document& out, ParseError& error, int maxDepth = 128);
/// As `parse`, but the document views `text` instead of copying it, for a caller that keeps
/// the text anyway: `text` must outlive `out` and every value taken from it.
bool parseBorrowed(std::string_view text, Document& out, ParseError& error, int maxDepth = 128);

}  // namespace engine::json
