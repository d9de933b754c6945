/*
 * Words JSON types and values for one-line messages; arrays and objects are named without their
 * contents.
 */
#include "platform/core/json_value.h"

#include <charconv>

namespace engine::json {

const char* typeName(Type type) {
  switch (type) {
    case Type::Null:
      return "null";
    case Type::Bool:
      return "boolean";
    case Type::Int:
      return "integer";
    case Type::Float:
      return "number";
    case Type::String:
      return "text";
    case Type::Array:
      return "array";
    case Type::Object:
      return "object";
  }
  // Reached only by a value outside the enum.
  return "value";
}

std::string describe(const Value& value) {
  switch (value.type) {
    case Type::Null:
      return "null";
    case Type::Bool:
      return value.boolean ? "boolean true" : "boolean false";
    case Type::Int:
      return "integer " + std::to_string(value.integer);
    case Type::Float: {
      char buf[32];
      // Writes the shortest digits that read back as the same number, without a terminator, hence
      // the end pointer.
      auto res = std::to_chars(buf, buf + sizeof buf, value.number);
      return "number " + std::string(buf, res.ptr);
    }
    case Type::String: {
      // Long or binary texts would make an unreadable one-line error.
      std::string shown;
      for (unsigned char c : value.text) {
        // Counts bytes: 40 are shown whole, while a 41st is replaced by "...".
        if (shown.size() >= 40) {
          shown += "...";
          break;
        }
        // Bytes from 0x80 up pass through, so UTF-8 letters stay readable.
        if (c < 0x20 || c == 0x7f)
          shown += '?';
        else
          shown += static_cast<char>(c);
      }
      return "text \"" + shown + "\"";
    }
    case Type::Array:
      return "array";
    case Type::Object:
      return "object";
  }
  return "value";
}

}  // namespace engine::json
