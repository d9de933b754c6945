// Loading a real scene in the background from the loading screen's scene, held back until it
// is ready as the loading screen holds it: every frame from the request to the switch, timed
// one by one. The figure that counts is the longest single frame (`longest_ms`): a loading
// screen must keep drawing, so no frame of a load may take more than 8 ms. `ready_ms` is the
// longest frame before the load was ready (the building), `switch_ms` the frame that lets the
// scene in; `frames` says over how many frames the building was spread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "app/game_launcher.h"
#include "platform/engine/engine.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

void loadInBackground(benchmark::State& state, const std::string& name) {
  app::GameSetup setup;
  setup.root = RC_SOURCE_DIR;
  setup.logToStderr = false;
  app::GameLauncher launcher(setup);
  std::string error;
  engine::Engine* game = launcher.launch(error);
  if (!game) {
    state.SkipWithError(error.c_str());
    return;
  }
  game->loadScene("Loading");
  game->step(kFrameSeconds);
  double building = 0;
  double switching = 0;
  double frames = 0;
  double loads = 0;
  auto timedFrame = [game] {
    auto begun = std::chrono::steady_clock::now();
    game->step(kFrameSeconds);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun)
        .count();
  };
  for (auto _ : state) {
    std::shared_ptr<engine::SceneLoadOperation> load = game->loadSceneAsync(name);
    load->allowSceneActivation = false;
    int count = 0;
    while (!load->isDone() && load->progress() < 0.9f) {
      building = std::max(building, timedFrame());
      ++count;
    }
    load->allowSceneActivation = true;
    while (!load->isDone())
      switching = std::max(switching, timedFrame());
    if (load->failed() || game->scene().name() != name) {
      state.SkipWithError(("the load of " + name + " failed").c_str());
      break;
    }
    frames += count;
    ++loads;
    // Back to the loading screen for the next load; its frame is not a loading frame.
    state.PauseTiming();
    game->loadScene("Loading");
    game->step(kFrameSeconds);
    state.ResumeTiming();
  }
  state.counters["longest_ms"] = std::max(building, switching);
  state.counters["ready_ms"] = building;
  state.counters["switch_ms"] = switching;
  state.counters["frames"] = loads > 0 ? frames / loads : 0;
}

void BM_LoadDemoInBackground(benchmark::State& state) {
  loadInBackground(state, "VXC AIO Demo");
}
BENCHMARK(BM_LoadDemoInBackground)->Unit(benchmark::kMillisecond);

void BM_LoadGameplayInBackground(benchmark::State& state) {
  loadInBackground(state, "Gameplay");
}
BENCHMARK(BM_LoadGameplayInBackground)->Unit(benchmark::kMillisecond);

}  // namespace
