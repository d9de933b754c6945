// Scenario verbs that write and read one field of a component by its wiring key:
//
//   set-field /Truck#playerscript speed 12
//   expect field /HorseMode/Level2#TimeCounter Minutes 6
//   expect field /Traffic/Car1#WaypointMover speed 4.5 0.01     within a tolerance
//   expect field /Truck#playerscript _horse /HorseMode/Horse    a reference
//
// The kind and the field are checked against the registry before the scenario runs, and so is
// the value's form; the objects a reference names are looked up when the command runs.

#include <string>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/field_text.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/frontend/headless/verb_args.h"

namespace engine::scenario {
namespace {

/// The registered field named by "PATH#Kind FIELD", or nullptr with `error` set.
const FieldInfo* namedField(std::string_view pathAndKind, std::string_view key,
                            std::string& error) {
  // This must pass before the kind is cut out. Without a '#', find returns npos, adding 1 wraps to
  // 0, and the whole path would be taken for the kind name.
  if (error = checkComponentPath(pathAndKind); !error.empty()) return nullptr;
  // For "/Truck#playerscript" this leaves "playerscript". The view refers to the caller's text, so
  // it is copied into a std::string for the message below.
  std::string_view kindName = pathAndKind.substr(pathAndKind.find('#') + 1);
  const ComponentKind* kind = Registry::global().find(kindName);
  if (!kind) {
    error = "no component kind \"" + std::string(kindName) + "\"";
    return nullptr;
  }
  const FieldInfo* field = kind->field(key);
  // An unknown key is answered with the keys the kind does have, joined by commas, or "none" if it
  // has none. The null field is then returned along with that text.
  if (!field) {
    std::string known;
    for (const FieldInfo& f : kind->fields)
      known += (known.empty() ? "" : ", ") + f.key;
    error = kind->name + " has no field \"" + std::string(key) +
            "\" (its fields: " + (known.empty() ? "none" : known) + ")";
  }
  return field;
}

std::string checkFieldArgs(std::span<const std::string> a) {
  std::string error;
  const FieldInfo* field = namedField(a[0], a[1], error);
  if (!field) return error;
  // The field has to be resolved first, because its type decides which forms of value are
  // acceptable. The problem is prefixed with the field's key.
  if (std::string problem = checkFieldText(field->type, a[2]); !problem.empty())
    return a[1] + ": " + problem;
  return "";
}

RC_SCENARIO_VERB({
    .name = "set-field",
    .minArgs = 3,
    .maxArgs = 3,
    .usage = "set-field PATH#Kind FIELD VALUE",
    .help =
        "writes VALUE into the component's field (its wiring key): `5`, `0.25`, `true`, a text, a "
        "vector `1,0,-2` or `\"(1, 0, -2)\"`, a reference `/Path` or `/Path#Kind`, or `none`",
    .check = checkFieldArgs,
    .run =
        [](Runner& r, std::span<const std::string> a) {
          std::string error;
          // The result is used untested further down: checkFieldArgs has already resolved the same
          // two arguments, and run depends on that.
          const FieldInfo* field = namedField(a[0], a[1], error);
          Component* c = r.findComponent(a[0], error);
          if (!c) return VerbResult::fail("a component at " + a[0] + ", found " + error);
          // Parsed at run time against the scene now running, since a reference such as
          // /HorseMode/Horse needs an object to point to. If this fails, the verb returns before
          // assign and the field keeps its value.
          std::optional<FieldValue> value =
              parseFieldText(field->type, a[2], r.engine().scene(), error);
          if (!value) return VerbResult::fail(a[1] + " set to " + a[2] + ", found " + error);
          field->assign(*c, *value);
          // Called after the assignment, so the component sees the new value when it is told of
          // the change.
          c->onFieldsChanged();
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "expect field",
    .minArgs = 3,
    .maxArgs = 4,
    .usage = "expect field PATH#Kind FIELD VALUE [TOL]",
    .help = "the field holds VALUE, written as for `set-field`; numbers and vectors match to float "
            "precision, or within TOL (per coordinate) when given",
    .check = [](std::span<const std::string> a) -> std::string {
      // Sharing this check keeps the accepted values the same as for set-field. Once it passes,
      // the namedField call below finds the field again, so field is dereferenced without a null
      // test.
      if (std::string problem = checkFieldArgs(a); !problem.empty()) return problem;
      if (a.size() < 4) return "";
      std::string error;
      const FieldInfo* field = namedField(a[0], a[1], error);
      if (!takesTolerance(field->type))
        return "a tolerance is for numbers and vectors; " + a[1] + " is a " +
               field->type.describe();
      std::optional<double> tol = parseNumberArg(a[3]);
      // Zero is allowed; a negative tolerance is refused, as is text that is not a finite number.
      if (!tol || *tol < 0) return "TOL must be a number, 0 or more";
      return "";
    },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          std::string error;
          const FieldInfo* field = namedField(a[0], a[1], error);
          Component* c = r.findComponent(a[0], error);
          if (!c) return VerbResult::fail("a component at " + a[0] + ", found " + error);
          std::optional<FieldValue> want =
              parseFieldText(field->type, a[2], r.engine().scene(), error);
          if (!want) return VerbResult::fail(a[0] + " " + a[1] + " = " + a[2] + ", found " + error);
          // Left empty when TOL is absent, so that fieldValuesMatch can tell "not given" from a
          // tolerance of 0.
          std::optional<double> tolerance;
          if (a.size() == 4) tolerance = parseNumberArg(a[3]);
          FieldValue found = field->read(*c);
          if (fieldValuesMatch(field->type, found, *want, tolerance)) return VerbResult::ok();
          // Both values go through toText, so the wanted one appears in the same notation as the
          // found one and not as it was typed. The tolerance is mentioned only if one was given.
          return VerbResult::fail(a[0] + " " + a[1] + " = " + want->toText() +
                                  (tolerance ? " (within " + a[3] + ")" : "") + ", found " +
                                  found.toText());
        },
});

}  // namespace
}  // namespace engine::scenario
