// One frame of animals walked on foot: each walker steers its rigid body along the stick and
// stands on what is under it. On open ground the walkers find no surface; beside the truck
// each looks through the bed and the lowered ramp at every step.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "characters/Human_Controller1.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/physics/walkable_surface.h"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr float kFrame = 0.02f;  // one fixed step a frame

void addWalkers(engine::Scene& scene, int count) {
  for (int i = 0; i < count; ++i) {
    GameObject& animal = scene.createObject(
        {.name = "Animal" + std::to_string(i), .position = {3.0f * static_cast<float>(i), 0, 0}});
    animal.addComponent<engine::RigidBody>().mass = 400;
    auto& walker = animal.addComponent<Human_Controller1>();
    walker.moveSpeed = 4;
    walker.turnSpeed = 150;
    auto& collider = animal.addChild({.name = "Collider"}).addComponent<engine::MeshCollider>();
    collider.size = {0.8f, 1.7f, 2.0f};
    collider.layer = "animals";
  }
}

void addTruckSurfaces(engine::Scene& scene) {
  GameObject& truck = scene.createObject({.name = "Truck", .position = {0, 0, 8}});
  auto& bed = truck.addChild({.name = "Bed"}).addComponent<engine::WalkableSurface>();
  bed.center = {0, 0.9f, -0.9f};
  bed.size = {2.2f, 0, 4};
  auto& ramp = truck.addChild({.name = "RampSlope"}).addComponent<engine::WalkableSurface>();
  ramp.center = {0, 0.45f, -3.675f};
  ramp.size = {2.1f, 0, 1.55f};
  ramp.rise = 0.9f;
}

void walk(benchmark::State& state, bool besideTruck) {
  const int walkers = static_cast<int>(state.range(0));
  engine::Engine e;
  auto scene = std::make_unique<engine::Scene>("Bench");
  addWalkers(*scene, walkers);
  if (besideTruck) addTruckSurfaces(*scene);
  e.runScene(std::move(scene));
  // Forward and turning: each animal walks a circle of about 1.5 m radius.
  auto& input = e.system<engine::Input>();
  input.setAxis(engine::InputSource::Script, "Vertical", 1);
  input.setAxis(engine::InputSource::Script, "Horizontal", 1);
  e.step(kFrame);
  for (auto _ : state)
    e.step(kFrame);
  state.SetItemsProcessed(state.iterations() * walkers);
}

void WalkersOnOpenGround(benchmark::State& state) {
  walk(state, false);
}
void WalkersBesideTheTruck(benchmark::State& state) {
  walk(state, true);
}

BENCHMARK(WalkersOnOpenGround)->Arg(1)->Arg(16);
BENCHMARK(WalkersBesideTheTruck)->Arg(1)->Arg(16);

}  // namespace
