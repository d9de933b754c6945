#pragma once
// Field values as a scenario writes them, for `set-field` and `expect field`:
//
//   5   -0.25   true   "Take horse to truck."   1,0,-2 or "(1, 0, -2)"   /Canvas/Timer#Text   none
//
// A vector is three numbers separated by commas or blanks, optionally in () or []. A
// reference is an object path, a path with #Kind for a component, or `none` for empty. An
// asset is its path under assets/ (or `none`). Other value types are written as scene data
// writes them, numbers without the brackets: a 2D vector 0.5,1, a colour "#ff8000" (quoted,
// as # starts a comment) or 1,0.5,0, an enum value by its name.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/registry.h"

namespace engine {
class Scene;
}

namespace engine::scenario {

/// Checks `text` as a value of `type` before anything runs: "" when it can be one (a
/// reference's object is only looked up when the command runs), else why not.
std::string checkFieldText(const FieldType& type, std::string_view text);

/// The value `text` stands for, with references looked up in `scene`; nullopt with `error`
/// set when it stands for none (no such object or component, a component of the wrong kind).
std::optional<FieldValue> parseFieldText(const FieldType& type, std::string_view text,
                                         const Scene& scene, std::string& error);

/// Whether a field holding `found` holds `want`. Numbers and vectors may differ by
/// `tolerance` (each coordinate); without one they match to float precision.
bool fieldValuesMatch(const FieldType& type, const FieldValue& found, const FieldValue& want,
                      std::optional<double> tolerance);

/// Whether `type` takes a tolerance in `expect field` (integers, numbers, vectors).
bool takesTolerance(const FieldType& type);

}  // namespace engine::scenario
