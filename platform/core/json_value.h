#pragma once
// The values of a JSON document as our reader (platform/data/json_with_positions.h) makes
// them: plain views with the line and column of each value and key. Scene data is JSON, and
// the value types of component fields (value_types.h) read their values from these.

#include <cstddef>
#include <cstdint>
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

// A large scene is hundreds of thousands of values, so a value is kept small: what only one
// type uses shares its storage with the others'. Read `integer`, `text`, `items` or `members`
// only for a value of their type (check `type` first); the others are meaningless then.
struct Value {
  // The empty list zeroes the shared storage of a fresh value.
  constexpr Value() : items{} {}

  Position at;
  Type type = Type::Null;
  bool boolean = false;
  /// Type::Float, and Type::Int as a double.
  double number = 0;
  union {
    /// Type::Int: a whole number without fraction or exponent that fits 64 bits.
    int64_t integer;
    /// Type::String, escapes resolved.
    std::string_view text;
    /// Type::Array.
    List<Value> items;
    /// Type::Object.
    List<Member> members;
  };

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

inline const Member* Value::findMember(std::string_view key) const {
  if (type != Type::Object) return nullptr;
  for (const Member& m : members)
    if (m.key == key) return &m;
  return nullptr;
}

inline const Value* Value::find(std::string_view key) const {
  const Member* m = findMember(key);
  return m ? &m->value : nullptr;
}

/// "null", "boolean", "integer", "number", "text", "array", "object".
const char* typeName(Type type);
/// A short description of a value for error messages: `text "abc"`, `number 2.5`, `array`.
std::string describe(const Value& value);

}  // namespace engine::json
