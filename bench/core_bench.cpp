// The engine's frame: its cost per component, and resuming many waiting routines.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"

namespace {

using engine::Engine;
using engine::Scene;

class BenchTicker : public engine::Component {
 public:
  int32_t frames = 0;
  int32_t fixedSteps = 0;
  void onFrame() override { ++frames; }
  void onFixedStep() override { ++fixedSteps; }
};
RC_REGISTER_COMPONENT(BenchTicker, [](auto&) {});

class BenchWaiter : public engine::Component {};
RC_REGISTER_COMPONENT(BenchWaiter, [](auto&) {});

engine::Routine waitEveryFrame(int64_t* resumes) {
  for (;;) {
    co_await engine::nextFrame();
    ++*resumes;
  }
}

// One frame of exactly one fixed step, with N objects each carrying a trivial per-frame and
// fixed-step component.
void BM_FrameOfTrivialComponents(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Engine eng;
  auto scene = std::make_unique<Scene>("Bench");
  for (int i = 0; i < count; ++i)
    scene->createObject({.name = "Object"}).addComponent<BenchTicker>();
  eng.runScene(std::move(scene));
  eng.step(engine::Time::kFixedStep);  // start-ups out of the way
  for (auto _ : state)
    eng.step(engine::Time::kFixedStep);
  auto* first = eng.scene().findComponent<BenchTicker>();
  if (!first || first->fixedSteps != first->frames) state.SkipWithError("a frame lost its step");
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}
BENCHMARK(BM_FrameOfTrivialComponents)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// One frame in which N routines, spread over 100 components, end their wait and wait again.
void BM_ResumeWaitingRoutines(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Engine eng;
  auto scene = std::make_unique<Scene>("Bench");
  std::vector<BenchWaiter*> hosts;
  for (int i = 0; i < 100; ++i)
    hosts.push_back(&scene->createObject({.name = "Host"}).addComponent<BenchWaiter>());
  eng.runScene(std::move(scene));
  int64_t resumes = 0;
  for (int i = 0; i < count; ++i)
    hosts[static_cast<size_t>(i) % hosts.size()]->startRoutine(waitEveryFrame(&resumes));
  eng.step(1.0 / 60);
  resumes = 0;
  for (auto _ : state)
    eng.step(1.0 / 60);
  if (resumes != static_cast<int64_t>(state.iterations()) * count)
    state.SkipWithError("not every routine was resumed every frame");
  state.SetItemsProcessed(resumes);
  state.SetComplexityN(count);
}
BENCHMARK(BM_ResumeWaitingRoutines)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
