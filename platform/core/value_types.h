#pragma once
// The value types of component fields. Each is one entry, a ValueTraits specialisation that
// says how scene data writes a value (`check`, `parse`), how `print` shows one (`print`), what
// error lines call the type (`describe`) and what a new one holds (`defaultValue`). A new value
// type is that entry plus its name in `ValueTypes`; the registry, the scene checker and the
// builder take it from there. An enum is a value type once its names are declared next to it
// (EnumNames).
//
//   boolean true      integer 5      number 0.25     text "Vertical"
//   vector [x, y]     vector [x, y, z]               enum "Center"
//   colour "#ff8000", "#ff800080", [1, 0.5, 0] or [1, 0.5, 0, 0.5]

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/json_value.h"
#include "platform/core/math.h"

namespace engine {

/// Why a value of scene data is not one of a type.
struct ValueProblem {
  /// What is wrong; empty when the value is not of the type at all (the error line then says
  /// what was expected and what was found).
  std::string what;
  /// The part of the value at fault (one number of a list); nullptr for the whole value.
  const json::Value* at = nullptr;
};

template <class T>
struct ValueTraits;

template <>
struct ValueTraits<bool> {
  static std::string describe() { return "boolean"; }
  static bool check(const json::Value& v, ValueProblem&) { return v.type == json::Type::Bool; }
  static bool parse(const json::Value& v) { return v.boolean; }
  static std::string print(bool b) { return b ? "true" : "false"; }
  static bool defaultValue() { return false; }
};

template <>
struct ValueTraits<int32_t> {
  static std::string describe() { return "integer"; }
  /// A whole number that fits 32 bits; 5.0 is not one.
  static bool check(const json::Value& v, ValueProblem& problem);
  static int32_t parse(const json::Value& v) { return static_cast<int32_t>(v.integer); }
  static std::string print(int32_t i) { return std::to_string(i); }
  static int32_t defaultValue() { return 0; }
};

template <>
struct ValueTraits<float> {
  static std::string describe() { return "number"; }
  /// Any number that fits a float; an integer may stand where a number is meant.
  static bool check(const json::Value& v, ValueProblem& problem);
  static float parse(const json::Value& v) { return static_cast<float>(v.number); }
  /// The shortest text that reads back as the same float: 5, -1, 0.5.
  static std::string print(float f);
  static float defaultValue() { return 0; }
};

template <>
struct ValueTraits<std::string> {
  static std::string describe() { return "text"; }
  static bool check(const json::Value& v, ValueProblem&) { return v.type == json::Type::String; }
  static std::string parse(const json::Value& v) { return std::string(v.text); }
  static std::string print(const std::string& s) { return "\"" + s + "\""; }
  static std::string defaultValue() { return {}; }
};

template <>
struct ValueTraits<Vec2> {
  static constexpr std::string_view kName = "vector [x, y]";
  static std::string describe() { return std::string(kName); }
  static bool check(const json::Value& v, ValueProblem& problem);
  static Vec2 parse(const json::Value& v) {
    return {static_cast<float>(v.items[0].number), static_cast<float>(v.items[1].number)};
  }
  static std::string print(Vec2 v);
  static Vec2 defaultValue() { return {}; }
};

template <>
struct ValueTraits<Vec3> {
  static constexpr std::string_view kName = "vector [x, y, z]";
  static std::string describe() { return std::string(kName); }
  static bool check(const json::Value& v, ValueProblem& problem);
  static Vec3 parse(const json::Value& v) {
    return {static_cast<float>(v.items[0].number), static_cast<float>(v.items[1].number),
            static_cast<float>(v.items[2].number)};
  }
  static std::string print(Vec3 v);
  static Vec3 defaultValue() { return {}; }
};

template <>
struct ValueTraits<Color> {
  static std::string describe() {
    return "colour (\"#rrggbb\", \"#rrggbbaa\", [r, g, b] or [r, g, b, a])";
  }
  /// "#rrggbb" or "#rrggbbaa" in hexadecimal, or a list of 3 or 4 numbers from 0 to 1; alpha
  /// is 1 (opaque) when left out.
  static bool check(const json::Value& v, ValueProblem& problem);
  static Color parse(const json::Value& v);
  /// "#rrggbb" (or "#rrggbbaa") when that is exact, else the numbers: (1, 0.5, 0.25, 1).
  static std::string print(Color c);
  static Color defaultValue() { return {}; }  // opaque white: a tint that changes nothing
};

// ---- enums

template <class E>
struct EnumName {
  std::string_view name;
  E value;
};

/// The names scene data writes for an enum's values, declared next to the enum:
///
///   template <>
///   struct EnumNames<TextAlignment> {
///     static constexpr std::string_view what = "text alignment";
///     static constexpr EnumName<TextAlignment> names[] = {
///         {"Left", TextAlignment::Left}, {"Center", TextAlignment::Center}, ...};
///   };
///
/// The first name is the value a new element of an array of them takes.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::what;
  EnumNames<E>::names[0];
};

/// An enum's names without its C++ type.
struct EnumType {
  std::string_view what;
  std::vector<std::pair<std::string_view, int32_t>> names;

  /// The name of `value`; nullptr when it has none.
  const std::string_view* nameOf(int32_t value) const;
  /// "\"Left\", \"Center\" or \"Right\"".
  std::string choices() const;
};

template <NamedEnum E>
const EnumType& enumType() {
  static const EnumType type = [] {
    EnumType t{EnumNames<E>::what, {}};
    for (const EnumName<E>& n : EnumNames<E>::names)
      t.names.emplace_back(n.name, static_cast<int32_t>(n.value));
    return t;
  }();
  return type;
}

/// A value of an enum field as the registry holds it: the number and whose names it has.
struct EnumValue {
  int32_t value = 0;
  const EnumType* type = nullptr;
  /// Its name; the number when it has none.
  std::string text() const;
  friend bool operator==(const EnumValue&, const EnumValue&) = default;
};

namespace detail {
/// Whether `v` is one of the names; otherwise fills `problem`.
bool checkEnumName(const EnumType& type, const json::Value& v, ValueProblem& problem);
}  // namespace detail

template <NamedEnum E>
struct ValueTraits<E> {
  static std::string describe() {
    return std::string(enumType<E>().what) + " (" + enumType<E>().choices() + ")";
  }
  static bool check(const json::Value& v, ValueProblem& problem) {
    return detail::checkEnumName(enumType<E>(), v, problem);
  }
  static E parse(const json::Value& v) {
    for (const EnumName<E>& n : EnumNames<E>::names)
      if (n.name == v.text) return n.value;
    return defaultValue();
  }
  static std::string print(E e) {
    return EnumValue{static_cast<int32_t>(e), &enumType<E>()}.text();
  }
  static E defaultValue() { return EnumNames<E>::names[0].value; }
};

// ---- the list of value types

template <class... T>
struct TypeList {};

/// Every value type as a FieldValue holds it (all enums as EnumValue). A field of a type
/// missing here does not compile.
using ValueTypes = TypeList<bool, int32_t, float, std::string, Vec2, Vec3, Color, EnumValue>;

template <class T>
concept HasValueTraits = requires {
  &ValueTraits<T>::check;
};

struct FieldValue;

/// A value type without its C++ type: what a field's type needs to check scene data and make
/// a value of it (`valueTypeOf<T>()`, in registry.h).
struct ValueType {
  std::string (*describe)();
  bool (*check)(const json::Value&, ValueProblem&);
  /// Scene data that `check` passed, as a field value.
  void (*parse)(const json::Value&, FieldValue& out);
};

}  // namespace engine
