/*
 * Checks JSON values against the types a field can have, turns colours into numbers, and prints
 * values back as text. A check that returns false and leaves problem.what alone met the wrong JSON
 * type; otherwise problem.what explains what is wrong with the value, and problem.at points at the
 * list element to blame, if there is one. Parsing a colour relies on its check having passed,
 * because it reads digits and elements without testing them again.
 */
#include "platform/core/value_types.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

namespace {

std::string numberText(double d) {
  // The shortest form that reads back as the same double takes at most 24 characters, so the
  // conversion cannot run out of room.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

// Kept apart from numberText because widening to double would show extra digits: 0.1f prints as
// 0.1 here, but as 0.10000000149011612 there.
std::string floatText(float f) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, res.ptr);
}

/// A list of `count` numbers that each fit a float: a vector.
bool checkVector(const json::Value& v, size_t count, std::string_view name, ValueProblem& problem) {
  if (v.type != json::Type::Array) return false;
  if (v.items.size() != count) {
    problem.what = "a " + std::string(name) + " has " + std::to_string(count) + " numbers, not " +
                   std::to_string(v.items.size());
    return false;
  }
  for (const json::Value& e : v.items) {
    if (!e.isNumber()) {
      problem.what = "a " + std::string(name) + " holds numbers, not " + json::describe(e);
      // Points into the checked value, so it is good only as long as that value lives.
      problem.at = &e;
      return false;
    }
    // Tested before any narrowing to float: 1e39 lies beyond FLT_MAX, about 3.4e38, and is
    // refused.
    if (std::abs(e.number) > FLT_MAX) {
      problem.what =
          "number " + numberText(e.number) + " is out of range for a " + std::string(name);
      problem.at = &e;
      return false;
    }
  }
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isHexColor(std::string_view text) {
  // Six or eight digits after the '#'. The size test comes first, so front() is never called on
  // empty text.
  if ((text.size() != 7 && text.size() != 9) || text.front() != '#') return false;
  for (char c : text.substr(1))
    if (hexDigit(c) < 0) return false;
  return true;
}

// Needs text that passed isHexColor, since hexDigit's -1 is not caught here. "80" gives 8 * 16 + 0
// = 128, and 128 / 255 is about 0.502.
float hexByte(std::string_view text, size_t at) {
  return static_cast<float>(hexDigit(text[at]) * 16 + hexDigit(text[at + 1])) / 255.0f;
}

/// The byte that `c` is exactly, as "#rrggbb" writes it; -1 when it is none.
int exactByte(float c) {
  float scaled = std::round(c * 255.0f);
  // Written as a negation so that NaN, which fails every comparison, is also turned away before
  // the cast to int.
  if (!(scaled >= 0 && scaled <= 255)) return -1;
  int byte = static_cast<int>(scaled);
  // Repeats hexByte's division, so a channel read from hexadecimal is recognised again. 0.5 scales
  // to 127.5 and rounds to 128, but 128 / 255 is not 0.5, so it gives -1.
  return static_cast<float>(byte) / 255.0f == c ? byte : -1;
}

}  // namespace

bool ValueTraits<int32_t>::check(const json::Value& v, ValueProblem& problem) {
  if (v.type != json::Type::Int) return false;
  if (v.integer < std::numeric_limits<int32_t>::min() ||
      v.integer > std::numeric_limits<int32_t>::max()) {
    problem.what = "integer " + std::to_string(v.integer) + " is out of range (a 32-bit integer)";
    return false;
  }
  return true;
}

bool ValueTraits<float>::check(const json::Value& v, ValueProblem& problem) {
  if (!v.isNumber()) return false;
  if (std::abs(v.number) > FLT_MAX) {
    problem.what = "number " + numberText(v.number) + " is out of range for a number field";
    return false;
  }
  return true;
}

std::string ValueTraits<float>::print(float f) {
  return floatText(f);
}

bool ValueTraits<Vec2>::check(const json::Value& v, ValueProblem& problem) {
  return checkVector(v, 2, kName, problem);
}

std::string ValueTraits<Vec2>::print(Vec2 v) {
  return "(" + floatText(v.x) + ", " + floatText(v.y) + ")";
}

bool ValueTraits<Vec3>::check(const json::Value& v, ValueProblem& problem) {
  return checkVector(v, 3, kName, problem);
}

std::string ValueTraits<Vec3>::print(Vec3 v) {
  return "(" + floatText(v.x) + ", " + floatText(v.y) + ", " + floatText(v.z) + ")";
}

bool ValueTraits<Color>::check(const json::Value& v, ValueProblem& problem) {
  if (v.type == json::Type::String) {
    if (isHexColor(v.text)) return true;
    problem.what = "\"" + std::string(v.text) +
                   "\" is not a colour (write \"#rrggbb\" or \"#rrggbbaa\" in hexadecimal, or "
                   "[r, g, b] from 0 to 1)";
    return false;
  }
  if (v.type != json::Type::Array) return false;
  if (v.items.size() != 3 && v.items.size() != 4) {
    problem.what = "a colour has 3 or 4 numbers ([r, g, b] or [r, g, b, a]), not " +
                   std::to_string(v.items.size());
    return false;
  }
  for (const json::Value& e : v.items) {
    if (!e.isNumber() || !(e.number >= 0 && e.number <= 1)) {
      problem.what = "a colour holds numbers from 0 to 1, not " + json::describe(e);
      problem.at = &e;
      return false;
    }
  }
  return true;
}

Color ValueTraits<Color>::parse(const json::Value& v) {
  if (v.type == json::Type::String) {
    std::string_view t = v.text;
    return {hexByte(t, 1), hexByte(t, 3), hexByte(t, 5), t.size() == 9 ? hexByte(t, 7) : 1.0f};
  }
  auto at = [&](size_t i) { return static_cast<float>(v.items[i].number); };
  return {at(0), at(1), at(2), v.items.size() == 4 ? at(3) : 1.0f};
}

std::string ValueTraits<Color>::print(Color c) {
  const int bytes[4] = {exactByte(c.r), exactByte(c.g), exactByte(c.b), exactByte(c.a)};
  // One channel that is no exact byte puts the whole colour in decimal form, so nothing is rounded
  // away.
  if (bytes[0] >= 0 && bytes[1] >= 0 && bytes[2] >= 0 && bytes[3] >= 0) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "#";
    // An alpha of exactly 1 is left out, as parse fills it in again: opaque red prints as
    // "#ff0000".
    for (int i = 0; i < (c.a == 1 ? 3 : 4); ++i) {
      out += kHex[bytes[i] / 16];
      out += kHex[bytes[i] % 16];
    }
    return out;
  }
  return "(" + floatText(c.r) + ", " + floatText(c.g) + ", " + floatText(c.b) + ", " +
         floatText(c.a) + ")";
}

// When several names share a value, the first listed wins. The pointer refers into names and lasts
// only while that list is unchanged.
const std::string_view* EnumType::nameOf(int32_t value) const {
  for (const auto& [name, v] : names)
    if (v == value) return &name;
  return nullptr;
}

std::string EnumType::choices() const {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    // The last separator differs: three names read "a", "b" or "c", and a single name gets none.
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += "\"" + std::string(names[i].first) + "\"";
  }
  return out;
}

std::string EnumValue::text() const {
  // Without a type, or with a value that has no name, the text is the plain number.
  const std::string_view* name = type ? type->nameOf(value) : nullptr;
  return name ? std::string(*name) : std::to_string(value);
}

namespace detail {

bool checkEnumName(const EnumType& type, const json::Value& v, ValueProblem& problem) {
  if (v.type != json::Type::String) return false;
  for (const auto& [name, value] : type.names)
    if (name == v.text) return true;
  problem.what = "\"" + std::string(v.text) + "\" is not a " + std::string(type.what) + " (write " +
                 type.choices() + ")";
  return false;
}

}  // namespace detail
}  // namespace engine
