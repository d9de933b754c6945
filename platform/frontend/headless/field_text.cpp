/*
 * Turns the text a scenario writes for a field into a typed value, and compares such values with
 * what a field holds. checkFieldText needs only the field's type, while parseFieldText repeats
 * that check and then looks references up in a live scene. Both choose a path by type in the same
 * order: the value types handled here first, then the kind. Plain types left over go through
 * SceneDataText, which presents the text as a json value. fieldValuesMatch compares two values of
 * one type by number, by identity or by text.
 */
#include "platform/frontend/headless/field_text.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/core/scene.h"
#include "platform/frontend/headless/verb_args.h"

namespace engine::scenario {
namespace {

bool isNone(std::string_view text) {
  return text == "none" || text == "null";
}

std::optional<float> parseFloat(std::string_view text, std::string& error) {
  std::optional<double> v = parseNumberArg(text);
  if (!v) {
    error = "\"" + std::string(text) + "\" is not a number";
    return std::nullopt;
  }
  // The range is tested while the number is still a double, because converting one beyond the
  // float range is undefined. A double of 1e39 exceeds FLT_MAX, about 3.4e38, and is refused here.
  if (std::fabs(*v) > FLT_MAX) {
    error = std::string(text) + " is out of range for a number field";
    return std::nullopt;
  }
  return static_cast<float>(*v);
}

/// The items of a list of numbers as a scenario writes one: separated by commas or blanks,
/// optionally in () or [].
std::vector<std::string_view> listItems(std::string_view text) {
  std::string_view body = text;
  // The size test keeps front() and back() off an empty view. Only a matching pair is stripped:
  // "(1, 0, -2)" becomes "1, 0, -2", while "(1,2]" keeps its brackets.
  if (body.size() >= 2 &&
      ((body.front() == '(' && body.back() == ')') || (body.front() == '[' && body.back() == ']')))
    body = body.substr(1, body.size() - 2);
  std::vector<std::string_view> items;
  auto separator = [](char c) { return c == ',' || c == ' ' || c == '\t'; };
  size_t i = 0;
  while (i < body.size()) {
    // A run of separators counts as one, so "1, 0" and "1,,0" both give two items.
    while (i < body.size() && separator(body[i]))
      ++i;
    if (i >= body.size()) break;
    size_t start = i;
    while (i < body.size() && !separator(body[i]))
      ++i;
    items.push_back(body.substr(start, i - start));
  }
  return items;
}

std::optional<Vec3> parseVector(std::string_view text, std::string& error) {
  std::vector<float> numbers;
  for (std::string_view item : listItems(text)) {
    std::optional<float> n = parseFloat(item, error);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  // Counted after the loop, so a bad item is reported before a wrong count. Empty text yields no
  // numbers and fails here.
  if (numbers.size() != 3) {
    error = "\"" + std::string(text) + "\" is not a vector of three numbers (write 1,0,-2)";
    return std::nullopt;
  }
  return Vec3{numbers[0], numbers[1], numbers[2]};
}

// Checks only the form of a reference and its component kind, so no scene is needed; whether the
// object exists is left to parseFieldText.
std::string checkReference(const FieldType& type, std::string_view text) {
  if (isNone(text)) return "";
  if (text.empty() || text.front() != '/')
    return "\"" + std::string(text) + "\" is not a reference (an object path, or none)";
  size_t hash = text.find('#');
  if (type.kind == ValueKind::Object) {
    if (hash != std::string_view::npos)
      return "an object reference is a path without #Kind, not \"" + std::string(text) + "\"";
    return "";
  }
  // "/Canvas" and "/Canvas#" both fail for a component field. findComponentAt relies on this when
  // it cuts the text at the '#'.
  if (hash == std::string_view::npos || hash + 1 == text.size())
    return "a component reference is PATH#Kind, not \"" + std::string(text) + "\"";
  std::string_view kindName = text.substr(hash + 1);
  const ComponentKind* kind = Registry::global().find(kindName);
  if (!kind) return "no component kind \"" + std::string(kindName) + "\"";
  // The field's predicate is asked about the kind's prototype, so compatibility is settled without
  // a live component. A type with no predicate takes every registered kind.
  if (type.accepts && !type.accepts(kind->prototype()))
    return "the field is a " + type.describe() + "; a " + kind->name + " is not one";
  return "";
}

// Expects text that has passed checkReference. Kinds are compared by exact name, and if the object
// has several components of that kind, the first one is returned.
Component* findComponentAt(const Scene& scene, std::string_view text, std::string& error) {
  size_t hash = text.find('#');
  std::string_view path = text.substr(0, hash);
  std::string_view kindName = text.substr(hash + 1);
  GameObject* object = scene.findPath(path);
  if (!object) {
    error = "no object at " + std::string(path);
    return nullptr;
  }
  for (auto& c : object->components()) {
    const ComponentKind* kind = Registry::global().kindOf(*c);
    if (kind && kind->name == kindName) return c.get();
  }
  error = std::string(path) + " has no " + std::string(kindName);
  return nullptr;
}

// Compares the address of the type descriptor, so only T itself matches. It ignores type.array, so
// callers must rule arrays out first.
template <class T>
bool holds(const FieldType& type) {
  return type.kind == ValueKind::Plain && type.value == &valueTypeOf<T>();
}

/// A scenario's text as scene data would write the value, for value types without a text
/// form of their own here (colours, 2D vectors, enums): numbers separated by commas or blanks
/// (optionally in () or []) are a list, true and false a boolean, anything else a text.
class SceneDataText {
 public:
  explicit SceneDataText(std::string_view text) {
    value_.type = json::Type::String;
    value_.text = text;
    if (text == "true" || text == "false") {
      value_.type = json::Type::Bool;
      value_.boolean = text == "true";
      return;
    }
    for (std::string_view word : listItems(text)) {
      std::optional<double> n = parseNumberArg(word);
      // One item that is no number turns the whole text back into a string, so "1,0.5,red" is not
      // kept as a list of two.
      if (!n) {
        items_.clear();
        return;  // not a list of numbers: a text
      }
      json::Value item;
      item.type = json::Type::Float;
      item.number = *n;
      items_.push_back(item);
    }
    if (items_.empty()) return;
    value_.type = json::Type::Array;
    value_.items = {items_.data(), items_.size()};
  }
  // value_.items refers to this object's own items_, so a copy would point into the original's
  // buffer.
  SceneDataText(const SceneDataText&) = delete;
  SceneDataText& operator=(const SceneDataText&) = delete;

  const json::Value& value() const { return value_; }

 private:
  json::Value value_;
  std::vector<json::Value> items_;
};

std::string checkSceneDataText(const FieldType& type, std::string_view text) {
  SceneDataText data(text);
  ValueProblem problem;
  if (type.value->check(data.value(), problem)) return "";
  // A refusal that left no reason gets a general one, because an empty return would read as
  // success.
  return problem.what.empty() ? "\"" + std::string(text) + "\" is not a " + type.describe()
                              : problem.what;
}

}  // namespace

std::string checkFieldText(const FieldType& type, std::string_view text) {
  std::string error;
  // Must precede the holds tests, or an array of a plain type would be treated as a single
  // element.
  if (type.array) return "the field is an " + type.describe() + "; arrays are not written here";
  if (holds<bool>(type))
    return text == "true" || text == "false" ? "" : "a boolean is true or false";
  if (holds<int32_t>(type))
    return parseIntArg(text) ? "" : "\"" + std::string(text) + "\" is not a 32-bit integer";
  if (holds<float>(type)) return parseFloat(text, error) ? "" : error;
  if (holds<Vec3>(type)) return parseVector(text, error) ? "" : error;
  if (holds<std::string>(type)) return "";
  switch (type.kind) {
    case ValueKind::Plain:
      return checkSceneDataText(type, text);
    case ValueKind::Asset:
      return "";
    case ValueKind::Object:
    case ValueKind::Component:
      return checkReference(type, text);
    default:
      return "a " + type.describe() + " field is not written in a scenario";
  }
}

std::optional<FieldValue> parseFieldText(const FieldType& type, std::string_view text,
                                         const Scene& scene, std::string& error) {
  // Repeating the check is what allows the unguarded dereferences below: each parser has already
  // succeeded on this text. It also clears any older message in `error`.
  if (error = checkFieldText(type, text); !error.empty()) return std::nullopt;
  FieldValue v;
  if (holds<bool>(type)) {
    v.value = text == "true";
    return v;
  }
  if (holds<int32_t>(type)) {
    v.value = *parseIntArg(text);
    return v;
  }
  if (holds<float>(type)) {
    v.value = *parseFloat(text, error);
    return v;
  }
  if (holds<Vec3>(type)) {
    v.value = *parseVector(text, error);
    return v;
  }
  if (holds<std::string>(type)) {
    v.value = std::string(text);
    return v;
  }
  switch (type.kind) {
    case ValueKind::Plain: {
      SceneDataText data(text);
      type.value->parse(data.value(), v);
      break;
    }
    case ValueKind::Asset:
      v.value = AssetValue{type.asset, isNone(text) ? std::string() : std::string(text)};
      break;
    case ValueKind::Object:
      if (isNone(text)) {
        v.value = ObjectRef();
      } else if (GameObject* object = scene.findPath(text)) {
        v.value = ObjectRef(object);
      } else {
        error = "no object at " + std::string(text);
        return std::nullopt;
      }
      break;
    case ValueKind::Component:
      if (isNone(text)) {
        v.value = Ref<Component>();
      } else if (Component* c = findComponentAt(scene, text, error)) {
        v.value = Ref<Component>(c);
      } else {
        return std::nullopt;
      }
      break;
    default:
      error = "a " + type.describe() + " field is not written in a scenario";
      return std::nullopt;
  }
  return v;
}

bool takesTolerance(const FieldType& type) {
  // Arrays are left out because fieldValuesMatch compares them as text, where a tolerance has no
  // effect.
  return !type.array &&
         (holds<int32_t>(type) || holds<float>(type) || holds<Vec2>(type) || holds<Vec3>(type));
}

bool fieldValuesMatch(const FieldType& type, const FieldValue& found, const FieldValue& want,
                      std::optional<double> tolerance) {
  // The default allowance grows with the wanted value: 1e-6 for 0.5, but 0.002 for 2000. The floor
  // of 1 still leaves some room when the wanted value is 0.
  auto near = [&](double a, double b) {
    // Without a tolerance, a decimal text matches the float it rounds to.
    double allowed = tolerance ? *tolerance : 1e-6 * std::max(1.0, std::fabs(b));
    return std::fabs(a - b) <= allowed;
  };
  if (type.array) return found.toText() == want.toText();
  // Without a tolerance integers must be equal. The default allowance would be 2 at 2000000, and
  // 2000001 would pass for it.
  if (holds<int32_t>(type)) {
    auto* f = std::get_if<int32_t>(&found.value);
    auto* w = std::get_if<int32_t>(&want.value);
    return f && w && (tolerance ? near(*f, *w) : *f == *w);
  }
  if (holds<float>(type)) {
    auto* f = std::get_if<float>(&found.value);
    auto* w = std::get_if<float>(&want.value);
    return f && w && near(*f, *w);
  }
  if (holds<Vec2>(type)) {
    auto* f = std::get_if<Vec2>(&found.value);
    auto* w = std::get_if<Vec2>(&want.value);
    return f && w && near(f->x, w->x) && near(f->y, w->y);
  }
  if (holds<Vec3>(type)) {
    auto* f = std::get_if<Vec3>(&found.value);
    auto* w = std::get_if<Vec3>(&want.value);
    return f && w && near(f->x, w->x) && near(f->y, w->y) && near(f->z, w->z);
  }
  if (holds<Color>(type)) {
    auto* f = std::get_if<Color>(&found.value);
    auto* w = std::get_if<Color>(&want.value);
    return f && w && near(f->r, w->r) && near(f->g, w->g) && near(f->b, w->b) && near(f->a, w->a);
  }
  switch (type.kind) {
    case ValueKind::Object: {
      auto* f = std::get_if<ObjectRef>(&found.value);
      auto* w = std::get_if<ObjectRef>(&want.value);
      return f && w && f->get() == w->get();
    }
    case ValueKind::Component: {
      auto* f = std::get_if<Ref<Component>>(&found.value);
      auto* w = std::get_if<Ref<Component>>(&want.value);
      return f && w && f->get() == w->get();
    }
    default:
      // Texts, enums, assets: the same value reads as the same text.
      return found.toText() == want.toText();
  }
}

}  // namespace engine::scenario
