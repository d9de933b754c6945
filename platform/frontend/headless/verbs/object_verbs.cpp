// Scenario verbs that change the scene's objects directly, as a test sets up a situation the
// game itself would reach only after a long play:
//
//   hide /Canvas/PausePanel                 deactivates an object
//   disable /Traffic/Car1#WaypointMover     disables one component (enable turns it back on)
//   move /Truck 10 0 -4 90                  places an object (and stops its rigid body)
//   expect absent /Park                     no such object (destroyed, or never there)

#include <string>

#include "platform/core/math.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/frontend/headless/verb_args.h"
#include "platform/physics/physics.h"

namespace engine::scenario {
namespace {

// Shared by `hide` and `expect absent`. It reads the first argument without testing the count, so
// it relies on the verbs' `minArgs` of 1.
std::string checkPathArg(std::span<const std::string> a) {
  return checkObjectPath(a[0]);
}

// Does the work of both `enable` and `disable`, which differ only in the flag they pass. When the
// lookup fails, the reason it left in `error` becomes the "found" half of the message.
VerbResult setComponentEnabled(Runner& r, const std::string& pathAndKind, bool enabled) {
  std::string error;
  Component* c = r.findComponent(pathAndKind, error);
  if (!c) return VerbResult::fail("a component at " + pathAndKind + ", found " + error);
  c->setEnabled(enabled);
  return VerbResult::ok();
}

RC_SCENARIO_VERB({
    .name = "hide",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "hide PATH",
    .help = "deactivates the object at PATH (a panel, a level group), as the game's triggers do",
    .check = checkPathArg,
    .run =
        [](Runner& r, std::span<const std::string> a) {
          GameObject* object = r.findObject(a[0]);
          if (!object) return VerbResult::fail("an object at " + a[0] + ", found none");
          // The object is switched off, not removed, so `expect absent` on the same path still
          // fails after a `hide`.
          object->setActive(false);
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "enable",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "enable PATH#Kind",
    .help = "enables the component of that kind at PATH",
    .check = [](std::span<const std::string> a) { return checkComponentPath(a[0]); },
    .run = [](Runner& r,
              std::span<const std::string> a) { return setComponentEnabled(r, a[0], true); },
});

RC_SCENARIO_VERB({
    .name = "disable",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "disable PATH#Kind",
    .help = "disables the component of that kind at PATH",
    .check = [](std::span<const std::string> a) { return checkComponentPath(a[0]); },
    .run = [](Runner& r,
              std::span<const std::string> a) { return setComponentEnabled(r, a[0], false); },
});

RC_SCENARIO_VERB({
    .name = "move",
    .minArgs = 4,
    .maxArgs = 5,
    .usage = "move PATH X Y Z [YAW]",
    .help = "places the object at PATH at that world position, turned YAW degrees about the "
            "vertical when given; a rigid body on it stops there",
    .check = [](std::span<const std::string> a) -> std::string {
      if (std::string problem = checkObjectPath(a[0]); !problem.empty()) return problem;
      // Starts past the path and runs to the end of the arguments, so YAW, when given, is held to
      // the same number and range rules as X, Y and Z.
      for (size_t i = 1; i < a.size(); ++i) {
        std::optional<double> v = parseNumberArg(a[i]);
        if (!v) return "\"" + a[i] + "\" is not a number";
        // Positions are floats: a value past their range would land at infinity.
        if (std::fabs(*v) > 1e30) return a[i] + " is out of range (at most 1e30)";
      }
      return "";
    },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          GameObject* object = r.findObject(a[0]);
          if (!object) return VerbResult::fail("an object at " + a[0] + ", found none");
          // Dereferenced without a test because `check` has already parsed these same strings. Its
          // limit of 1e30 also keeps the narrowing in range, as a float reaches about 3.4e38. The
          // index is the argument's place in the usage line: `move /Truck 10 0 -4 90` gives the
          // position (10, 0, -4) and a yaw of 90.
          auto number = [&](size_t i) { return static_cast<float>(*parseNumberArg(a[i])); };
          object->setPosition({number(1), number(2), number(3)});
          // Without YAW the object keeps the rotation it had. With it the whole rotation is
          // replaced, so a tilted object ends up upright.
          if (a.size() == 5) object->setRotation(Quat::fromYaw(number(4)));
          // A placement, not a push: what was moving stops where it is put.
          if (auto* body = object->getComponent<RigidBody>()) {
            body->setVelocity({});
            body->setAngularVelocity(0);
          }
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "expect height",
    .minArgs = 2,
    .maxArgs = 3,
    .usage = "expect height PATH Y [TOL]",
    .help = "the object at PATH stands at the world height Y, within TOL (default 0.01): on "
            "the ground, the truck's bed or a ramp",
    .check = [](std::span<const std::string> a) -> std::string {
      if (std::string problem = checkObjectPath(a[0]); !problem.empty()) return problem;
      for (size_t i = 1; i < a.size(); ++i)
        if (!parseNumberArg(a[i])) return "\"" + a[i] + "\" is not a number";
      // The size is tested first because `a[2]` exists only when TOL was given. A tolerance of 0
      // is accepted and asks for an exact match.
      if (a.size() == 3 && *parseNumberArg(a[2]) < 0) return "the tolerance is below 0";
      return "";
    },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          GameObject* object = r.findObject(a[0]);
          if (!object) return VerbResult::fail("an object at " + a[0] + ", found none");
          const double want = *parseNumberArg(a[1]);
          // The bound is inclusive and works in both directions. With Y 1.5 and the default 0.01,
          // a height of 1.505 passes, while 1.52 is 0.02 away and fails.
          const double tolerance = a.size() == 3 ? *parseNumberArg(a[2]) : 0.01;
          const double height = object->position().y;
          // Written as a test for success, so a height that is NaN, for which the comparison is
          // false, ends in the failure below.
          if (std::fabs(height - want) <= tolerance) return VerbResult::ok();
          return VerbResult::fail("height " + a[1] + " of " + a[0] + ", found " +
                                  std::to_string(height));
        },
});

RC_SCENARIO_VERB({
    .name = "expect absent",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "expect absent PATH",
    .help = "there is no object at PATH (it was destroyed, or never there); a hidden object is "
            "still there",
    .check = checkPathArg,
    .run =
        [](Runner& r, std::span<const std::string> a) {
          // The lookup is read the other way round from the other verbs: null is the success here.
          // An object that is found fails the step even when inactive, and the message says which
          // state it was in, to tell a hidden object from one still in play.
          GameObject* object = r.findObject(a[0]);
          if (object)
            return VerbResult::fail("no object at " + a[0] + ", found one (" +
                                    (object->activeInHierarchy() ? "active" : "inactive") + ")");
          return VerbResult::ok();
        },
});

}  // namespace
}  // namespace engine::scenario
