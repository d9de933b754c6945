/*
 * Plays a trip by writing input axes until two objects touch. Each verb finds its object, packs a
 * speed reader and a steering rule into a `Trip`, and passes it to `runTrip`, which they share.
 * There a frame callback picks the aim, turns the heading error into axes and sets them on the
 * Script source. Objects are held by reference and looked up anew each frame, since play can
 * destroy them on the way. The outcome is judged after the loop, from what was touched and what is
 * left.
 */
#include "platform/frontend/headless/autopilot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/frame_limits.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/input/input.h"
#include "platform/input/steering.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/truck_driving.h"

namespace engine {

RC_REGISTER_COMPONENT(RoutePoints, [](auto& k) {
  k.field("points", &RoutePoints::points);
  k.field("target", &RoutePoints::target);
  k.field("radius", &RoutePoints::radius);
});

namespace autopilot {

float headingError(Vec3 from, float yawDegrees, Vec3 to) {
  Vec3 d = to - from;
  // Within 0.00001 units on the ground plane there is no direction to speak of, so it counts as
  // facing the aim.
  if (d.x * d.x + d.z * d.z < 1e-10f) return 0;
  // x comes before z because yaw 0 faces +z and grows towards +x: an aim straight along +x gives
  // 90.
  float want = std::atan2(d.x, d.z) * kRadToDeg;
  // Takes the short way round: facing 170 with the aim at -170, the difference of -340 becomes 20,
  // a small right turn. The next line folds -180 into 180.
  float e = std::remainder(want - yawDegrees, 360.0f);
  return e <= -180.0f ? e + 360.0f : e;
}

Axes steerTruck(float errorDegrees, float speed) {
  Axes a;
  // Full lock from 25 degrees on; an error of 10 gives 0.4.
  a.horizontal = std::clamp(errorDegrees / 25.0f, -1.0f, 1.0f);
  // The sharper the turn ahead, the slower it is taken: full speed within 10 degrees, a
  // crawl beyond 70, where the truck turns within a few of its own lengths.
  float sharp = std::clamp((std::fabs(errorDegrees) - 10.0f) / 60.0f, 0.0f, 1.0f);
  // From 14 down to 3: an error of 40 gives a `sharp` of 0.5 and so a wanted speed of 8.5.
  float wanted = 14.0f - sharp * 11.0f;
  // Between 0.5 below and 1 above the wanted speed a light throttle holds it. Beyond that the
  // brake grows with the excess: at 12 with 8.5 wanted it is 3.5 / 4, or 0.875.
  if (speed < wanted - 0.5f)
    a.vertical = 1;
  else if (speed > wanted + 1.0f && speed > 1.0f)
    a.vertical = -std::clamp((speed - wanted) / 4.0f, 0.2f, 1.0f);  // a brake, never reverse
  else
    a.vertical = 0.3f;
  return a;
}

Axes steerWalker(float errorDegrees, float deadBand) {
  Axes a;
  if (errorDegrees > deadBand)
    a.horizontal = 1;
  else if (errorDegrees < -deadBand)
    a.horizontal = -1;
  a.vertical = std::fabs(errorDegrees) < 50.0f ? 1.0f : 0.0f;
  return a;
}

void collidersBelow(const GameObject& o, std::vector<Collider*>& out) {
  for (auto& c : o.components())
    if (auto* col = dynamic_cast<Collider*>(c.get())) out.push_back(col);
  for (auto& child : o.children())
    collidersBelow(*child, out);
}

bool touching(PhysicsWorld& world, const GameObject& a, const GameObject& b) {
  // Gathered afresh on each call, so colliders that come or go during a trip are taken into
  // account.
  std::vector<Collider*> ca, cb;
  collidersBelow(a, ca);
  collidersBelow(b, cb);
  for (Collider* x : ca)
    for (Collider* y : cb)
      if (world.overlaps(*x, *y)) return true;
  return false;
}

}  // namespace autopilot

namespace {

using scenario::Runner;
using scenario::VerbResult;

constexpr double kDefaultSeconds = 60;

// Returns an empty string when the arguments are fine. Reading `a[0]` relies on the verbs'
// `minArgs` of 1.
std::string checkArgs(std::span<const std::string> a) {
  if (a[0].empty() || a[0].front() != '/') return "PATH is an object path starting with '/'";
  if (a.size() == 2) {
    double s = 0;
    auto [end, ec] = std::from_chars(a[1].data(), a[1].data() + a[1].size(), s);
    // The whole text must be the number: "30s" parses as 30 but stops before the end, and is
    // refused. The negated comparisons also refuse a NaN, which would pass `s <= 0`.
    if (ec != std::errc() || end != a[1].data() + a[1].size() || !(s > 0) ||
        !(s <= scenario::kMaxWaitSeconds))
      return "SECONDS must be a number above 0 and at most " +
             std::to_string(int64_t(scenario::kMaxWaitSeconds));
  }
  return "";
}

// Relies on `checkArgs` having accepted the text, so the result of the parse is not looked at.
double secondsArg(std::span<const std::string> a) {
  if (a.size() < 2) return kDefaultSeconds;
  double s = kDefaultSeconds;
  std::from_chars(a[1].data(), a[1].data() + a[1].size(), s);
  return s;
}

std::string where(Vec3 p) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return buf;
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// A route wired to this target wins wherever it stands among the components; otherwise the first
// one whose target was never set serves. A route wired to something else is passed over, even when
// no other is left.
const RoutePoints* routeFor(const GameObject& steered, const GameObject& target) {
  const RoutePoints* any = nullptr;
  for (auto& c : steered.components()) {
    auto* r = dynamic_cast<const RoutePoints*>(c.get());
    if (!r) continue;
    if (r->target.get() == &target) return r;
    if (!r->target.wasSet() && !any) any = r;
  }
  return any;
}

struct Trip {
  const char* verb;
  ObjectRef steered;
  std::string targetPath;
  /// Reads the steered object's speed along its facing (for the truck), 0 for a walker.
  std::function<float()> speed;
  /// Turns the error into axes; called once a frame.
  std::function<autopilot::Axes(float error, float speed)> steer;
};

// Order matters throughout: the target and its colliders are checked before any frame runs, and
// the touch listener is removed before the results are judged.
VerbResult runTrip(Runner& r, Trip trip, double seconds) {
  Engine& engine = r.engine();
  GameObject* target = r.findObject(trip.targetPath);
  if (!target)
    return VerbResult::fail(std::string(trip.verb) + " " + trip.targetPath +
                            ": an object there, found none");
  {
    // Only a check: without a collider the trip could not end in a touch and would run out its
    // whole time. Disabled ones count here, as they may be enabled on the way.
    std::vector<Collider*> goal;
    autopilot::collidersBelow(*target, goal);
    if (goal.empty())
      return VerbResult::fail(std::string(trip.verb) + " " + trip.targetPath +
                              ": a collider to touch there, found none");
  }
  ObjectRef targetRef(target);
  std::vector<ObjectRef> route;
  float radius = 2;
  if (const RoutePoints* rp = routeFor(*trip.steered.get(), *target)) {
    // Copied, so that the trip keeps its route even if the component is destroyed.
    route = rp->points;
    radius = rp->radius > 0 ? rp->radius : 2;
  }
  // Kept from frame to frame, so a point once passed is not headed for again when the object
  // drifts away from it.
  size_t next = 0;
  Input& input = engine.system<Input>();
  PhysicsWorld& world = engine.system<PhysicsWorld>();
  bool arrived = false;
  // A touch can hide the steered object at once (a pickup takes the animal away): the
  // touch itself counts, even when the two no longer overlap after the frame.
  bool touchedInStep = false;
  // Climbs from the collider to its ancestors, so one on a child counts as part of `root`, as in
  // `collidersBelow`.
  auto below = [](const Collider& c, const GameObject* root) {
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
      if (o == root) return true;
    return false;
  };
  // The pair is tested both ways round, since either collider may be the steered one. The listener
  // captures locals of this function by reference, so it has to be removed before they go.
  int touchListener = world.addTouchListener([&](Collider& a, Collider& b) {
    const GameObject* s = trip.steered.get();
    const GameObject* t = targetRef.get();
    if (!s || !t) return;
    if ((below(a, s) && below(b, t)) || (below(a, t) && below(b, s))) touchedInStep = true;
  });

  auto frame = [&]() -> bool {
    // Tested before the objects are looked up: a target that vanished on being touched must count
    // as reached, not as lost.
    if (touchedInStep) {
      arrived = true;
      return true;
    }
    GameObject* s = trip.steered.get();
    GameObject* t = targetRef.get();
    if (!s || !t) return true;  // something is gone; judged below
    if (autopilot::touching(world, *s, *t)) {
      arrived = true;
      return true;
    }
    Vec3 at = s->position();
    Vec3 aim = t->position();
    // Passes as many points as lie within the radius in one frame: with a radius of 2 and points 1
    // and 1.5 units away, it aims at the third. Once none are left, `aim` stays on the target.
    while (next < route.size()) {
      GameObject* p = route[next].get();
      if (!p) {
        ++next;  // a route point that is gone is passed
        continue;
      }
      Vec3 d = p->position() - at;
      if (std::sqrt(d.x * d.x + d.z * d.z) <= radius) {
        ++next;
        continue;
      }
      aim = p->position();
      break;
    }
    float error = autopilot::headingError(at, yawOf(s->rotation()), aim);
    autopilot::Axes axes = trip.steer(error, trip.speed());
    input.setAxis(InputSource::Script, "Vertical", axes.vertical);
    input.setAxis(InputSource::Script, "Horizontal", axes.horizontal);
    return false;
  };
  r.runUntil(frame, seconds);
  world.removeTouchListener(touchListener);
  input.setAxis(InputSource::Script, "Vertical", 0);
  input.setAxis(InputSource::Script, "Horizontal", 0);

  std::string head = std::string(trip.verb) + " " + trip.targetPath + ": ";
  // Looked up again, as the object may be gone even after an arrival; the place is then left out
  // of the report.
  GameObject* s = trip.steered.get();
  if (arrived) {
    r.out() << trip.verb << " " << trip.targetPath << " reached";
    if (s) r.out() << " at " << where(s->position());
    r.out() << '\n';
    return VerbResult::ok();
  }
  // These two returns also guard the message below, which reads the positions of both objects.
  if (!s) return VerbResult::fail(head + "the steered object was destroyed on the way");
  if (!targetRef) return VerbResult::fail(head + "the target was destroyed on the way");
  std::string message = head + "touching it within " + number(seconds) + " s, found " + s->path() +
                        " at " + where(s->position()) + ", " +
                        number(distance(s->position(), targetRef->position())) + " from it";
  if (!route.empty())
    message += ", past " + std::to_string(std::min(next, route.size())) + " of " +
               std::to_string(route.size()) + " route points";
  return VerbResult::fail(message);
}

// Only a truck that is driving is returned. The first active one that is not serves just to
// explain the failure in `why`.
TruckDriving* findTruck(Scene& scene, std::string& why) {
  TruckDriving* first = nullptr;
  for (Component* c : scene.components()) {
    auto* t = dynamic_cast<TruckDriving*>(c);
    if (!t || !t->isActiveAndEnabled()) continue;
    if (t->driving()) return t;
    if (!first) first = t;
  }
  if (!first) {
    why = "no active TruckDriving in the scene";
  } else {
    auto* rb = first->gameObject().getComponent<RigidBody>();
    why = first->gameObject().path() +
          (rb && rb->isKinematic ? " is held kinematic" : "'s driving controls are hidden");
  }
  return nullptr;
}

Component* findWalker(Scene& scene, std::string& why) {
  const std::vector<std::string>& kinds = walkerKinds();
  for (Component* c : scene.components())
    if (c && c->isActiveAndEnabled() &&
        std::find(kinds.begin(), kinds.end(), c->kindName()) != kinds.end())
      return c;
  std::string list;
  for (const std::string& k : kinds)
    list += (list.empty() ? "" : ", ") + k;
  why = "no active, enabled walker (" + (list.empty() ? std::string("no walker kinds") : list) +
        ") in the scene";
  return nullptr;
}

RC_SCENARIO_VERB({
    .name = "drive-to",
    .minArgs = 1,
    .maxArgs = 2,
    .usage = "drive-to PATH [SECONDS]",
    .help = "the autopilot steers the truck, through the input axes, until it touches the object "
            "at PATH (default 60 s; then FAIL); it follows the truck's RoutePoints when the scene "
            "gives them",
    .check = checkArgs,
    .run =
        [](Runner& r, std::span<const std::string> a) {
          std::string why;
          TruckDriving* truck = findTruck(r.engine().scene(), why);
          if (!truck)
            return VerbResult::fail("drive-to " + a[0] + ": a truck to drive, found " + why);
          // Held as a reference that the speed reader tests on each call, so a truck destroyed on
          // the way reads as speed 0.
          Ref<TruckDriving> drive(truck);
          Trip trip{
              .verb = "drive-to",
              .steered = ObjectRef(&truck->gameObject()),
              .targetPath = a[0],
              .speed = [drive] { return drive ? drive->forwardSpeed() : 0.0f; },
              .steer = [](float error, float speed) { return autopilot::steerTruck(error, speed); },
          };
          return runTrip(r, std::move(trip), secondsArg(a));
        },
});

RC_SCENARIO_VERB({
    .name = "walk-to",
    .minArgs = 1,
    .maxArgs = 2,
    .usage = "walk-to PATH [SECONDS]",
    .help = "as `drive-to`, for the walker the player controls",
    .check = checkArgs,
    .run =
        [](Runner& r, std::span<const std::string> a) {
          std::string why;
          Component* walker = findWalker(r.engine().scene(), why);
          if (!walker)
            return VerbResult::fail("walk-to " + a[0] + ": a walker to steer, found " + why);
          ObjectRef steered(&walker->gameObject());
          // The walker turns a fixed amount per physics step, unknown here; the dead band
          // grows to what it is seen to turn in a frame, so it never swings across the aim.
          struct Turning {
            // The yaw at the last call, before the turn asked for there took effect.
            float lastYaw = 0;
            // Whether the last call asked for a turn; false at first, so the starting `lastYaw` of
            // 0 is never measured against.
            bool turned = false;
            // The largest turn seen in a frame so far, in degrees; it only grows.
            float perFrame = 0;
          };
          // Shared, because `std::function` may copy the callable, and each copy has to go on with
          // the same measurements.
          auto seen = std::make_shared<Turning>();
          Trip trip{
              .verb = "walk-to",
              .steered = steered,
              .targetPath = a[0],
              .speed = [] { return 0.0f; },
              .steer =
                  [steered, seen](float error, float) {
                    float yaw = steered ? yawOf(steered->rotation()) : 0;
                    // Measures only after a turn was asked for. The remainder copes with the wrap:
                    // from 179 to -179 is 2 degrees, not 358.
                    if (seen->turned)
                      seen->perFrame = std::max(
                          seen->perFrame, std::fabs(std::remainder(yaw - seen->lastYaw, 360.0f)));
                    // A band of 0.6 turns on either side is wider in all than one turn, so a turn
                    // can't jump across it. At 10 degrees a frame the band is 6: an error of 7
                    // becomes -3 and the turning stops. Below 5 degrees a frame the floor of 3
                    // applies.
                    autopilot::Axes axes =
                        autopilot::steerWalker(error, std::max(3.0f, 0.6f * seen->perFrame));
                    seen->lastYaw = yaw;
                    seen->turned = axes.horizontal != 0;
                    return axes;
                  },
          };
          return runTrip(r, std::move(trip), secondsArg(a));
        },
});

}  // namespace
}  // namespace engine
