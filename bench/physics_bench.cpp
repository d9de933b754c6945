// One physics fixed step of a level: three moving bodies (the truck and two traffic cars)
// among many static trigger volumes, some of which they are inside.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics/physics.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::RigidBody;
using engine::Vec3;

// Sits on the moving bodies, not the volumes, and all three add to one shared total.
class BenchCounter : public engine::Component {
 public:
  // Must be set before the first step, since onTriggerStay follows it unchecked.
  long* reports = nullptr;
  void onTriggerStay(engine::Collider&) override { ++*reports; }
};

void FixedStepWithTriggerVolumes(benchmark::State& state) {
  const int volumes = static_cast<int>(state.range(0));
  engine::Engine e;
  long reports = 0;
  auto scene = std::make_unique<engine::Scene>("Bench");
  // Volumes on a grid 4 units apart; the moving bodies circle through the middle of it.
  const int side = static_cast<int>(std::ceil(std::sqrt(volumes)));
  // Fills the square row by row. For 50 volumes the side is 8, so columns run from -4 to 3 and x
  // from -16 to 12; the last row is partly filled.
  for (int i = 0; i < volumes; ++i) {
    GameObject& v =
        scene->createObject({.name = "Volume" + std::to_string(i),
                             .position = {4.0f * static_cast<float>(i % side - side / 2), 0,
                                          4.0f * static_cast<float>(i / side - side / 2)}});
    auto& c = v.addComponent<BoxCollider>();
    c.isTrigger = true;
    // With 3 units of width on a spacing of 4, neighbouring volumes don't overlap.
    c.size = {3, 2, 3};
  }
  std::vector<RigidBody*> movers;
  for (int i = 0; i < 3; ++i) {
    GameObject& m = scene->createObject({.name = "Mover" + std::to_string(i)});
    m.addComponent<BoxCollider>().size = {2, 2, 4};
    m.addComponent<BenchCounter>().reports = &reports;
    auto& rb = m.addComponent<RigidBody>();
    rb.isKinematic = true;
    movers.push_back(&rb);
  }
  e.runScene(std::move(scene));
  auto& world = e.system<engine::PhysicsWorld>();
  float t = 0;
  for (auto _ : state) {
    t += engine::Time::kFixedStep;
    for (int i = 0; i < 3; ++i) {
      // Half a radian per second, with the bodies about a third of a circle apart (2.1 is close to
      // 2π/3).
      float a = t * 0.5f + 2.1f * static_cast<float>(i);
      movers[i]->movePosition({10 * std::cos(a), 0, 10 * std::sin(a)});
    }
    // Steps the physics world directly, so the rest of an engine frame stays out of the
    // measurement.
    world.fixedStep(engine::Time::kFixedStep);
  }
  benchmark::DoNotOptimize(reports);
  // An average over all iterations, as `reports` is never cleared between them.
  state.counters["stays/step"] =
      benchmark::Counter(static_cast<double>(reports) / static_cast<double>(state.iterations()));
  state.SetComplexityN(volumes);
}
BENCHMARK(FixedStepWithTriggerVolumes)
    ->Arg(50)
    ->Arg(300)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace
