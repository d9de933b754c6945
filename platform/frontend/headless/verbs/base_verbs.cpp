// The scenario verbs every scene can use: settings, scenes, time, calls and the basic
// expectations. Subsystems add their own verbs next to their code.

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/frame_limits.h"
#include "platform/frontend/headless/scenario.h"

namespace engine::scenario {
namespace {

// Registers the general scenario verbs, along with the small parsers and printers they share.
// Where an argument is a number, the verb's check parses it to judge its form, and run parses the
// same text again and dereferences the result untested, so run relies on check having accepted the
// line. Verbs that let the game advance do so through the runner's frames or runFor. The
// expectations read the state at the moment they run and report what was wanted, then what was
// found.
std::optional<int32_t> parseInt(std::string_view text) {
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit: "12x" yields 12 but leaves end
  // before the x, so the text is refused. "3000000000" exceeds 32 bits and is refused through ec.
  // A leading space or '+' is not accepted either.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parseNumber(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan" as valid doubles, so the isfinite test is needed to keep
  // them away from range checks and comparisons.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string checkPath(std::string_view path) {
  if (path.empty() || path.front() != '/') return "an object path starts with '/'";
  return "";
}

std::string describeActive(GameObject& object) {
  if (object.activeInHierarchy()) return "active";
  // Past the first test the object is known to be inactive in the hierarchy. If its own flag is
  // still set, the cause must lie above it; if both it and an ancestor are off, just "inactive" is
  // reported.
  if (!object.activeSelf()) return "inactive";
  return "inactive (an ancestor is inactive)";
}

void printObject(std::ostream& out, GameObject& object) {
  Vec3 p = object.position();
  Vec3 e = object.eulerAngles();
  // Names, tags and texts come from scene files: shown printable.
  out << "object " << printableLine(object.path()) << " tag=" << printableLine(object.tag())
      << " active=" << (object.activeSelf() ? "true" : "false")
      << " activeInHierarchy=" << (object.activeInHierarchy() ? "true" : "false") << " position=("
      << p.x << ", " << p.y << ", " << p.z << ") rotation=(" << e.x << ", " << e.y << ", " << e.z
      << ")\n";
  const Registry& registry = Registry::global();
  for (auto& c : object.components()) {
    // The kind is what gives access to the fields. A component without a registered kind is still
    // listed, as "?", but its fields are skipped.
    const ComponentKind* kind = registry.kindOf(*c);
    out << "  " << (kind ? kind->name : std::string("?")) << (c->enabled() ? "" : " (disabled)")
        << '\n';
    if (!kind) continue;
    for (const FieldInfo& field : kind->fields)
      out << "    " << field.key << " = " << printableLine(field.read(*c).toText()) << '\n';
  }
  // Children are listed by name without descending into them, so the output covers a single level
  // of the hierarchy.
  for (auto& child : object.children())
    out << "  child " << printableLine(child->name()) << '\n';
}

RC_SCENARIO_VERB({
    .name = "set",
    .minArgs = 2,
    .maxArgs = 2,
    .usage = "set KEY VALUE",
    .help = "stores an integer setting",
    .check = [](std::span<const std::string> a) -> std::string {
      return parseInt(a[1]) ? "" : "VALUE must be a 32-bit integer";
    },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          r.engine().settings().setInt(a[0], *parseInt(a[1]));
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "load",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "load SCENE",
    .help = "loads a scene by name (it replaces the running scene at the end of the next frame)",
    .check = {},
    .run =
        [](Runner& r, std::span<const std::string> a) {
          Engine& engine = r.engine();
          // Tested before anything is requested, so without a catalog the verb fails without
          // running a frame.
          if (!engine.sceneProvider())
            return VerbResult::fail("a scene to load, found no scene catalog");
          // The load replaces the scene at the end of the frame that asked for it.
          Scene* before = &engine.scene();
          engine.loadScene(a[0]);
          r.frames(1);
          // Both tests matter. The address shows that another Scene object took over, even when
          // the requested name equals the one already running, and the name shows that it is the
          // requested scene.
          if (&engine.scene() == before || engine.scene().name() != a[0])
            return VerbResult::fail("scene " + a[0] + " loaded, found " + engine.scene().name() +
                                    " still running");
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "wait",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "wait SECONDS",
    .help = "runs frames for that much unscaled time (at most 100000 s)",
    .check = [](std::span<const std::string> a) -> std::string {
      auto s = parseNumber(a[0]);
      // Both limits are included, so "0" is a valid wait and "-1" is refused. The pointer-like
      // test of s has to come first, since dereferencing an empty optional is undefined.
      if (s && *s >= 0 && *s <= kMaxWaitSeconds) return "";
      // The cast to an integer keeps the limit free of the six decimals that std::to_string writes
      // for floating-point values.
      return "SECONDS must be a number from 0 to " + std::to_string(int64_t(kMaxWaitSeconds)) +
             " (the longest wait)";
    },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          r.runFor(*parseNumber(a[0]));
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "frames",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "frames N",
    .help = "runs N frames (at most 2147483647)",
    .check = [](std::span<const std::string> a) -> std::string {
      auto n = parseInt(a[0]);
      // Only the lower limit is tested here because parseInt sets the upper one: "2147483648" does
      // not fit in 32 bits and comes back empty.
      return n && *n >= 0 ? "" : "N must be a whole number from 0 to " + std::to_string(kMaxFrames);
    },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          r.frames(*parseInt(a[0]));
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "call",
    .minArgs = 2,
    .maxArgs = 3,
    .usage = "call PATH[#KIND] OPERATION [ARGUMENT]",
    .help = "calls a registered operation of the component at PATH",
    .check = [](std::span<const std::string> a) { return checkPath(a[0]); },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          std::string error;
          // The check looked no further than the leading '/', so a bad kind after '#' or a missing
          // component first shows up here, with its reason in error.
          Component* c = r.findComponent(a[0], error);
          if (!c) return VerbResult::fail("a component at " + a[0] + ", found " + error);
          std::optional<std::string_view> arg;
          // With two arguments arg stays empty, which keeps "no argument" distinct from an empty
          // text. The view points into a[2], which outlives the call.
          if (a.size() == 3) arg = a[2];
          // The returned text doubles as the status: empty means the call succeeded, anything else
          // is the reason for failure.
          error = Registry::global().call(*c, a[1], arg);
          if (!error.empty())
            return VerbResult::fail("a call of " + a[1] + " on " + a[0] + ", found " + error);
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "expect active",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "expect active PATH",
    .help = "the object is active in the hierarchy",
    .check = [](std::span<const std::string> a) { return checkPath(a[0]); },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          GameObject* o = r.findObject(a[0]);
          if (!o) return VerbResult::fail(a[0] + " active, found no such object");
          if (!o->activeInHierarchy())
            return VerbResult::fail(a[0] + " active, found it " + describeActive(*o));
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "expect inactive",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "expect inactive PATH",
    .help = "the object is not active in the hierarchy",
    .check = [](std::span<const std::string> a) { return checkPath(a[0]); },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          GameObject* o = r.findObject(a[0]);
          // An object that does not exist is not taken as inactive, so a wrong path fails instead
          // of passing.
          if (!o) return VerbResult::fail(a[0] + " inactive, found no such object");
          if (o->activeInHierarchy()) return VerbResult::fail(a[0] + " inactive, found it active");
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "expect setting",
    .minArgs = 2,
    .maxArgs = 2,
    .usage = "expect setting KEY VALUE",
    .help = "the stored setting holds VALUE",
    .check = [](std::span<const std::string> a) -> std::string {
      return parseInt(a[1]) ? "" : "VALUE must be a 32-bit integer";
    },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          int32_t found = r.engine().settings().getInt(a[0]);
          // The comparison is between numbers, not texts: "007" parses to 7 and matches a stored
          // 7, while the message repeats the value as typed.
          if (found != *parseInt(a[1]))
            return VerbResult::fail("setting " + a[0] + " = " + a[1] + ", found " +
                                    std::to_string(found));
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "expect scene",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "expect scene NAME",
    .help = "the running scene",
    .check = {},
    .run =
        [](Runner& r, std::span<const std::string> a) {
          const std::string& found = r.engine().scene().name();
          if (found != a[0]) return VerbResult::fail("scene " + a[0] + ", found " + found);
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "expect log",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "expect log \"LINE\"",
    .help = "that debug or error line was written since the scenario began",
    .check = {},
    .run =
        [](Runner& r, std::span<const std::string> a) {
          const auto& lines = r.logLines();
          // The whole line must match, not a part of it, and it may stand anywhere in the log. The
          // last line is quoted on failure merely as a hint of how far things got.
          if (std::find(lines.begin(), lines.end(), a[0]) != lines.end()) return VerbResult::ok();
          std::string found = lines.empty() ? "no log lines" : "\"" + lines.back() + "\" last";
          return VerbResult::fail("log line \"" + a[0] + "\", found " + found);
        },
});

RC_SCENARIO_VERB({
    .name = "expect timescale",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "expect timescale VALUE",
    .help = "the global time scale",
    .check = [](std::span<const std::string> a) -> std::string {
      return parseNumber(a[0]) ? "" : "VALUE must be a number";
    },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          double want = *parseNumber(a[0]);
          float found = r.engine().time().timeScale();
          // The scale is a float while the wanted value is parsed as a double. For "0.1" the float
          // nearest to it differs by about 1.5e-9, so an exact comparison would fail; the margin
          // of 1e-6 absorbs this.
          if (std::fabs(found - want) > 1e-6) {
            std::ostringstream msg;
            msg << "time scale " << a[0] << ", found " << found;
            return VerbResult::fail(msg.str());
          }
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "print",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "print PATH",
    .help = "prints an object and its components' fields",
    .check = [](std::span<const std::string> a) { return checkPath(a[0]); },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          GameObject* o = r.findObject(a[0]);
          // The lookup is tested before printing because printObject takes a reference and so
          // needs an existing object.
          if (!o) return VerbResult::fail("an object at " + a[0] + ", found none");
          printObject(r.out(), *o);
          return VerbResult::ok();
        },
});

}  // namespace
}  // namespace engine::scenario
