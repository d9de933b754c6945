// The peer scene: a generated scene of the same shape as the Godot peer benchmark's (see
// bench/peer_scene/README.md), loaded from a scene file in a fresh process and run for a fixed
// number of frames. Prints one line, like the peer's:
//
//   ours frames=20000 scale=1 us_per_frame=12.3 load_ms=1.2 peak_mib=7.9 enters=... ...
//
// teardown_ms is the time to end the scene and the engine after the run.
//
// Usage: peer_scene [scale=1] [frames=20000] [warmup=50] [keep=FILE]
//
// Every frame runs exactly one physics step, as the peer does: while the time scale is 0.5
// the frame's real time is doubled, so that each frame is 0.02 s of game time.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sys/resource.h>

#include "platform/core/registry.h"
#include "platform/data/scene_file.h"
#include "platform/engine/engine.h"
#include "platform/engine/heap_policy.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time/routine.h"

namespace {

// What happened during the timed frames, summed over every bench component.
struct Counts {
  // Each field is raised by the bench component that sees the event. The zero defaults let main
  // clear the whole set with one empty assignment.
  long enters = 0, exits = 0, stays = 0, collisions = 0, timers = 0, toggles = 0, switches = 0,
       steps = 0;
};
// Shared by the components and main without locking. main clears it after the warm-up frames and
// keeps a copy across the teardown.
Counts counts;

// Stands for a game character: a start step, per-frame and per-step reads of its placement,
// and its visibility toggled every `period` frames.
class PeerActor : public engine::Component {
 public:
  // In frames; onFrame divides by it, so it must not be zero. The generated scene gives values
  // from 50 to 99.
  int32_t period = 50;
  void onStart() override {
    started_ = true;
    // Looked up once and kept for the actor's life; it is null when the object has no
    // MeshRenderer, which onFrame checks for.
    renderer_ = gameObject().getComponent<engine::MeshRenderer>();
  }
  void onFrame() override {
    ++frames_;
    // The comparison is there to make the frame read the placement. Generated actors stand at y 0,
    // so the branch is not taken.
    if (gameObject().position().y > 1000.0f) started_ = false;
    // frames_ is raised first, so a period of 50 toggles on the actor's frames 50, 100, 150 and
    // not on its first. Warm-up frames count towards it too.
    if (frames_ % period == 0 && renderer_) {
      renderer_->setEnabled(!renderer_->enabled());
      ++counts.toggles;
    }
  }
  void onFixedStep() override {
    if (gameObject().position().x > 1e6f) started_ = false;
  }

 private:
  bool started_ = false;
  long frames_ = 0;
  engine::MeshRenderer* renderer_ = nullptr;
};
RC_REGISTER_COMPONENT(PeerActor, [](auto& k) { k.field("period", &PeerActor::period); });

// A trigger volume that keeps who is inside.
class PeerTrigger : public engine::Component {
 public:
  void onTriggerEnter(engine::Collider& other) override {
    // The collider's address serves only as a key and is never followed, so an entry can't touch a
    // dead collider.
    ++inside_[&other];
    ++counts.enters;
  }
  void onTriggerExit(engine::Collider& other) override {
    // Drops the whole entry, however many enters it had counted. Erasing a key that is absent does
    // nothing.
    inside_.erase(&other);
    ++counts.exits;
  }
  void onTriggerStay(engine::Collider&) override { ++counts.stays; }

 private:
  std::unordered_map<const engine::Collider*, int> inside_;
};
RC_REGISTER_COMPONENT(PeerTrigger, [](auto&) {});

// Drives its body along x at `speed` and turns round at every collision (the barriers).
class PeerMover : public engine::Component {
 public:
  float speed = 20;
  void onStart() override { body_ = gameObject().getComponent<engine::RigidBody>(); }
  // Sets the full velocity at every step, so whatever a collision did to it, including any push
  // along y or z, is overwritten here.
  void onFixedStep() override {
    if (body_) body_->setVelocity({direction_ * speed, 0, 0});
  }
  void onCollisionEnter(const engine::Collision&) override {
    // Only the sign changes here; the body gets its new velocity at the next onFixedStep. Two
    // enters reported before that step would cancel each other out.
    direction_ = -direction_;
    ++counts.collisions;
  }

 private:
  float direction_ = 1;
  engine::RigidBody* body_ = nullptr;
};
RC_REGISTER_COMPONENT(PeerMover, [](auto& k) { k.field("speed", &PeerMover::speed); });

// A timed routine waiting in game time, over and over.
class PeerRoutine : public engine::Component {
 public:
  float wait = 1;
  void onStart() override { startRoutine(loop()); }

 private:
  // Never finishes by itself. The count follows the wait, so the first timer is counted one full
  // wait after the start, and `wait` is read afresh on every round.
  engine::Routine loop() {
    for (;;) {
      co_await engine::waitSeconds(wait);
      ++counts.timers;
    }
  }
};
RC_REGISTER_COMPONENT(PeerRoutine, [](auto& k) { k.field("wait", &PeerRoutine::wait); });

// Switches the time scale between 1 and 0.5 every 500 frames, and counts the fixed steps.
class PeerController : public engine::Component {
 public:
  void onFrame() override {
    // Any 20000 consecutive calls contain 40 multiples of 500, so the default run makes 40
    // switches wherever the warm-up ended.
    if (++frames_ % 500 != 0) return;
    engine::Time& time = engine().time();
    // Comparing floats for equality is exact here, because 1 and 0.5 both have exact binary forms
    // and no other values are set.
    time.setTimeScale(time.timeScale() == 1.0f ? 0.5f : 1.0f);
    ++counts.switches;
  }
  // main compares this total with the number of frames, to check that each frame ran one physics
  // step.
  void onFixedStep() override { ++counts.steps; }

 private:
  long frames_ = 0;
};
RC_REGISTER_COMPONENT(PeerController, [](auto&) {});

// ---- the scene file -------------------------------------------------------------------------

std::string num(double v) {
  // %g keeps six significant digits and drops trailing zeros, so 0.25 gives "0.25" and 1000.0
  // gives "1000". Its longest result fits well within the 32 bytes.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string vec(double x, double y, double z) {
  return "[" + num(x) + ", " + num(y) + ", " + num(z) + "]";
}

constexpr const char* kBox = "models/shapes/box.obj";

// One level group: 12 meshes and 4 static bodies, each a body with its shape below it.
std::string levelGroup(int env, int group) {
  // Ten groups stand in a row, 12 apart in x; each further row lies 12 further back in z, and each
  // environment 600 further still. Group 13 of environment 1 gets x = -60 + 36 = -24 and z = -24 -
  // 12 - 600 = -636.
  const double x = -60.0 + 12.0 * (group % 10);
  const double z = -24.0 - 12.0 * (group / 10) - 600.0 * env;
  std::string s = "{\"name\": \"Group" + std::to_string(group) +
                  "\", \"position\": " + vec(x, 0, z) + ", \"children\": [";
  for (int m = 0; m < 12; ++m) {
    s += m ? ", " : "";
    // Four meshes to a row and three rows, 2.5 apart, relative to the group: mesh 7 is at x 7.5, z
    // 2.5.
    s += "{\"name\": \"Mesh" + std::to_string(m) +
         "\", \"position\": " + vec(m % 4 * 2.5, 0, m / 4 * 2.5) +
         ", \"components\": [{\"kind\": \"MeshRenderer\", " + "\"fields\": {\"mesh\": \"" + kBox +
         "\"}}]}";
  }
  for (int b = 0; b < 4; ++b) {
    // The comma can be unconditional, since the meshes always come before the bodies in the same
    // array. The collider sits on a child object, so each body costs two objects.
    s += ", {\"name\": \"Static" + std::to_string(b) + "\", \"position\": " + vec(b * 2.5, 0, 9) +
         ", \"children\": [{\"name\": \"Shape\", \"components\": [{\"kind\": \"BoxCollider\", " +
         "\"fields\": {\"size\": [2, 2, 2]}}]}]}";
  }
  return s + "]}";
}

std::string generateScene(int scale) {
  const int groups = 5 * scale, actors = 40 * scale, triggers = 15 * scale, movers = 3 * scale,
            routines = 5 * scale;
  std::string s = "{\"objects\": [{\"name\": \"Gameplay\", \"children\": [\n";
  s += "{\"name\": \"Environments\", \"children\": [\n";
  // All six environments carry the full level, but only the first is active and only it gets
  // actors and triggers. The other five add to the load and the memory.
  for (int e = 0; e < 6; ++e) {
    s += e ? ",\n" : "";
    s += "{\"name\": \"Env" + std::to_string(e) + "\", \"active\": " + (e == 0 ? "true" : "false") +
         ", \"children\": [{\"name\": \"Level\", \"children\": [";
    for (int g = 0; g < groups; ++g)
      s += (g ? ",\n" : "\n") + levelGroup(e, g);
    s += "]}";
    if (e == 0) {
      s += ",\n{\"name\": \"Actors\", \"children\": [";
      for (int a = 0; a < actors; ++a) {
        s += a ? ",\n" : "\n";
        // Actors stand 40 to a row, 3 apart. As 37 and 50 share no factor, any 50 actors in
        // sequence get 50 different periods (50, 87, 74, ...), which spreads the toggles over the
        // frames.
        s += "{\"name\": \"Actor" + std::to_string(a) +
             "\", \"position\": " + vec(-60.0 + 3.0 * (a % 40), 0, -20.0 - 3.0 * (a / 40)) +
             ", \"components\": [{\"kind\": \"MeshRenderer\", \"fields\": {\"mesh\": \"" + kBox +
             "\"}}, {\"kind\": \"PeerActor\", \"fields\": {\"period\": " +
             std::to_string(50 + (a * 37) % 50) + "}}]}";
      }
      s += "]},\n{\"name\": \"Triggers\", \"children\": [";
      // Rounds up, so that every trigger has a slot: 15 triggers for 3 movers give 17 / 3 = 5 per
      // lane. Both counts grow with the scale, so it stays 5.
      const int perLane = (triggers + movers - 1) / movers;
      for (int t = 0; t < triggers; ++t) {
        // Triggers are dealt to the lanes in turn. Trigger 4 lands in lane 1, slot 1, at x = -36 +
        // 72 * 1.5 / 5 = -14.4 and z = 8. The half slot centres the row, from -28.8 to 28.8.
        const int lane = t % movers;
        const int slot = t / movers;
        const double x = -36.0 + 72.0 * (slot + 0.5) / perLane;
        s += t ? ",\n" : "\n";
        s += "{\"name\": \"Trigger" + std::to_string(t) +
             "\", \"position\": " + vec(x, 0, 8.0 * lane) +
             ", \"components\": [{\"kind\": \"BoxCollider\", \"fields\": {\"isTrigger\": true, "
             "\"size\": [4, 4, 4]}}, {\"kind\": \"PeerTrigger\"}]}";
      }
      s += "]}";
    }
    s += "]}";
  }
  s += "]},\n{\"name\": \"Barriers\", \"children\": [";
  for (int m = 0; m < movers; ++m) {
    // A barrier at each end of every mover's lane, outside all of its triggers, so a vehicle
    // passes the whole row between two turns. Lane z must stay 8 * m here, for the triggers and
    // for the vehicles alike.
    for (int side = 0; side < 2; ++side) {
      // Only the very first barrier, with m and side both 0, goes without a comma before it.
      s += (m || side) ? ",\n" : "\n";
      s += "{\"name\": \"Barrier" + std::to_string(m) + (side ? "R" : "L") +
           "\", \"position\": " + vec(side ? 42.5 : -42.5, 0, 8.0 * m) +
           ", \"components\": [{\"kind\": \"BoxCollider\", \"fields\": {\"size\": [1, 2, 4]}}]}";
    }
  }
  s += "]},\n{\"name\": \"Vehicles\", \"children\": [";
  for (int m = 0; m < movers; ++m) {
    s += m ? ",\n" : "\n";
    const std::string name = m == 0 ? "Truck" : "Car" + std::to_string(m);
    // The cars get whole speeds from 15 to 20: car 1 has 15 + 7 % 6 = 16 and car 2 has 15 + 14 % 6
    // = 17. Different speeds keep the lanes from moving in step.
    const double speed = m == 0 ? 20.0 : 15.0 + (m * 7) % 6;
    // Starting places run from -30 to 29, inside the barriers: car 1 starts at -17 and car 2 at
    // -4.
    s += "{\"name\": \"" + name + "\", \"position\": " + vec(-30.0 + (m * 13) % 60, 0, 8.0 * m) +
         ", \"components\": [{\"kind\": \"RigidBody\", \"fields\": {\"mass\": 1000}}, "
         "{\"kind\": \"BoxCollider\", \"fields\": {\"size\": [4, 1.5, 2]}}, "
         "{\"kind\": \"PeerMover\", \"fields\": {\"speed\": " +
         num(speed) + "}}]}";
  }
  s += "]},\n{\"name\": \"Routines\", \"children\": [";
  const double waits[] = {0.25, 0.5, 1.0, 1.5, 2.0};
  // There are five routines per unit of scale and five waits, so each wait is used equally often.
  for (int r = 0; r < routines; ++r) {
    s += r ? ",\n" : "\n";
    s += "{\"name\": \"Routine" + std::to_string(r) +
         "\", \"components\": [{\"kind\": \"PeerRoutine\", \"fields\": {\"wait\": " +
         num(waits[r % 5]) + "}}]}";
  }
  s += "]},\n{\"name\": \"GameController\", \"components\": [{\"kind\": \"PeerController\"}]}";
  s += "\n]}]}\n";
  return s;
}

// Reads the process's highest resident size from Linux's status file. The figure follows the six
// characters of "VmHWM:" in kB, so 8192 becomes 8 MiB. Without the file or the line the result is
// 0.
double peakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// Page faults so far: a load that finds its memory in place takes few.
long minorFaults() {
  // Starts zeroed, so a failed call reads as no faults.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Finds the first argument of the form name=value. With `text` given, the value is stored there
// unparsed and the return value means nothing; otherwise it must be a whole number. Arguments that
// match no name are passed over silently.
long argument(int argc, char** argv, std::string_view name, long fallback, std::string* text) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // The length test comes first so that the character after the name exists. The '=' test keeps
    // a longer name with the same beginning from matching.
    if (a.size() > name.size() && a.starts_with(name) && a[name.size()] == '=') {
      std::string value(a.substr(name.size() + 1));
      if (text) {
        *text = value;
        return 0;
      }
      char* end = nullptr;
      long v = std::strtol(value.c_str(), &end, 10);
      // strtol stops at the first character it can't use, so "12x" leaves `end` on the x and is
      // refused.
      if (*end || v < 0) {
        std::cerr << "peer_scene: " << name << " must be a whole number, not \"" << value << "\"\n";
        std::exit(2);
      }
      return v;
    }
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  engine::keepFreedMemoryForReuse();  // first, as the game does
  const long scale = argument(argc, argv, "scale", 1, nullptr);
  const long frames = argument(argc, argv, "frames", 20000, nullptr);
  const long warmup = argument(argc, argv, "warmup", 50, nullptr);
  std::string keep;
  argument(argc, argv, "keep", 0, &keep);

  namespace fs = std::filesystem;
  // The process id and the scale in the name keep runs at the same time from sharing a file.
  const fs::path file =
      keep.empty() ? fs::temp_directory_path() / ("rc_peer_scene_" + std::to_string(::getpid()) +
                                                  "_s" + std::to_string(scale) + ".json")
                   : fs::path(keep);
  {
    // The inner block closes the stream, which flushes it, before the loader opens the file.
    std::ofstream out(file, std::ios::binary);
    out << generateScene(static_cast<int>(scale));
    // A failed open shows up here too, because the stream stays in its failed state through the
    // write.
    if (!out) {
      std::cerr << "peer_scene: cannot write " << file << "\n";
      return 1;
    }
  }

  using Clock = std::chrono::steady_clock;
  // Held by pointer so that the teardown can be run and timed at a chosen point, before main
  // returns.
  auto engineOwner = std::make_unique<engine::Engine>();
  engine::Engine& eng = *engineOwner;
  engine::SceneFileOptions options;
  options.root = RC_SOURCE_DIR;
  options.sceneName = "Gameplay";
  const long faultsBefore = minorFaults();
  const auto loadStart = Clock::now();
  engine::SceneFileResult loaded = engine::loadSceneFile(file, options);
  if (!loaded.scene) {
    for (const std::string& e : loaded.errors)
      std::cerr << e << "\n";
    return 1;
  }
  eng.runScene(std::move(loaded.scene));
  const double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count();
  const long loadFaults = minorFaults() - faultsBefore;
  // Only the temporary file is removed; one named with keep= stays for inspection.
  if (keep.empty()) fs::remove(file);

  // The time scale is read before the step, so a switch made during one frame changes the real
  // time passed from the next frame on.
  auto frame = [&] { eng.step(engine::Time::kFixedStep / eng.time().timeScale()); };
  for (long i = 0; i < warmup; ++i)
    frame();
  // Clears only the totals. The components keep their own frame counts, directions and contacts
  // from the warm-up.
  counts = {};
  const auto start = Clock::now();
  for (long i = 0; i < frames; ++i)
    frame();
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();

  // Taken before the teardown. It is a high-water mark of the whole process, so building the scene
  // text counts as well.
  const double peak = peakMiB();
  const Counts seen = counts;  // the figures are of the run, not of the teardown's last reports
  const auto teardownStart = Clock::now();
  engineOwner.reset();
  const double teardownMs =
      std::chrono::duration<double, std::milli>(Clock::now() - teardownStart).count();
  counts = seen;

  std::printf(
      "ours frames=%ld scale=%ld us_per_frame=%.2f load_ms=%.2f load_faults=%ld peak_mib=%.1f "
      "teardown_ms=%.2f "
      "enters=%ld exits=%ld stays=%ld collisions=%ld timers=%ld toggles=%ld switches=%ld "
      "steps=%ld\n",
      frames, scale, frames ? us / static_cast<double>(frames) : 0.0, loadMs, loadFaults, peak,
      teardownMs, counts.enters, counts.exits, counts.stays, counts.collisions, counts.timers,
      counts.toggles, counts.switches, counts.steps);
  // A mismatch means the timings don't describe one step per frame. It only warns; the exit code
  // stays 0.
  if (counts.steps != frames)
    std::fprintf(stderr, "peer_scene: warning: %ld fixed steps in %ld frames\n", counts.steps,
                 frames);
  return 0;
}
