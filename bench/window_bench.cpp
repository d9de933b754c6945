// The window's cost, on an X display (bench/run-window-bench.sh starts Xvfb with Mesa's
// software renderer): frames per second at 1280 x 720 with the time the game and the engine
// take of each frame, and the time from nothing to the first drawn frame.
//
// Goals: 60 frames a second with game and engine under 2 ms a frame; first frame under
// 300 ms.
//
// Counters: engine_ms is the frame's game and engine step; list_ms the engine's working out of
// what to draw (culling, batches); draw_cpu_ms all of drawing on the CPU, with the GL driver's
// share (all of it, with a software renderer).
//
//   Frame/Gameplay    the gameplay scene with the horse mode on, as a player starts a level
//   Frame/BusyWorld   a generated world busier than any level: a road, 600 trees, 60 barns,
//                     40 traffic cars of five parts, a follow camera driving along, and a HUD
//   StartToFirstFrame window, GL context, shaders, font atlas, game set-up, first drawn frame

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/game_launcher.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/frontend/sdl/scene_renderer.h"
#include "platform/frontend/sdl/window_frontend.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/text.h"

namespace {

using Clock = std::chrono::steady_clock;

engine::WindowFrontEndOptions benchWindow() {
  engine::WindowFrontEndOptions w;
  w.window.width = 1280;
  w.window.height = 720;
  w.window.vsync = false;
  w.regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  w.boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  return w;
}

app::GameSetup benchGame() {
  app::GameSetup setup;
  setup.root = RC_SOURCE_DIR;
  setup.logToStderr = false;
  return setup;
}

engine::GameObject& part(engine::GameObject& parent, const char* shape, engine::Vec3 at,
                         engine::Vec3 size, engine::Vec3 color) {
  engine::GameObject& o = parent.addChild({.name = shape, .position = at});
  auto& r = o.addComponent<engine::MeshRenderer>();
  r.shape = shape;
  r.size = size;
  r.color = color;
  return o;
}

/// Moves along the road at a steady speed, so the view and the culling change every frame.
class BenchDriver : public engine::Component {
 public:
  void onFrame() override {
    engine::Vec3 p = gameObject().position();
    p.z += 12 * engine().time().deltaTime();
    if (p.z > 560) p.z = 0;
    gameObject().setPosition(p);
  }
};
RC_REGISTER_COMPONENT(BenchDriver, [](auto&) {});

std::unique_ptr<engine::Scene> busyWorld() {
  auto scene = std::make_unique<engine::Scene>("BusyWorld");
  engine::GameObject& world = scene->createObject({.name = "World"});
  part(world, "cube", {0, 0.02f, 280}, {8, 0.04f, 600}, {0.22f, 0.22f, 0.24f});
  for (int i = 0; i < 300; ++i)
    for (float side : {-1.0f, 1.0f}) {
      engine::GameObject& tree = world.addChild(
          {.name = "Tree", .position = {side * (9 + static_cast<float>(i % 7) * 3), 0, i * 2.0f}});
      part(tree, "cylinder", {0, 1, 0}, {0.35f, 2, 0.35f}, {0.4f, 0.26f, 0.13f});
      part(tree, "cone", {0, 3.4f, 0}, {2.6f, 3.2f, 2.6f}, {0.18f, 0.45f, 0.2f});
    }
  for (int i = 0; i < 60; ++i) {
    engine::GameObject& barn =
        world.addChild({.name = "Barn", .position = {(i % 2 ? 30.0f : -30.0f), 0, i * 10.0f}});
    auto& r = barn.addComponent<engine::MeshRenderer>();
    r.mesh.path = "models/shapes/box.obj";
    r.size = {8, 5, 10};
    r.color = {0.62f, 0.12f, 0.1f};
  }
  for (int i = 0; i < 40; ++i) {
    engine::GameObject& car =
        world.addChild({.name = "Car", .position = {(i % 2 ? 2.0f : -2.0f), 0, i * 15.0f}});
    part(car, "cube", {0, 0.9f, 0}, {1.8f, 1, 4}, {0.2f, 0.3f, 0.8f});
    for (float x : {-0.9f, 0.9f})
      for (float z : {-1.3f, 1.3f})
        part(car, "cylinder", {x, 0.4f, z}, {0.8f, 0.3f, 0.8f}, {0.1f, 0.1f, 0.1f})
            .setLocalRotation(engine::Quat::fromEuler({0, 0, 90}));
  }
  engine::GameObject& truck = scene->createObject({.name = "Truck", .position = {0, 0, 0}});
  truck.addComponent<BenchDriver>();
  part(truck, "cube", {0, 1.7f, 0}, {2.4f, 2.2f, 5}, {0.78f, 0.12f, 0.1f});
  engine::GameObject& eye = scene->createObject({.name = "Camera"});
  eye.addComponent<engine::Camera>();
  auto& follow = eye.addComponent<engine::FollowCamera>();
  follow.target.reset(&truck);

  engine::GameObject& canvas = scene->createObject({.name = "Canvas"});
  canvas.addComponent<engine::Canvas>();
  for (int i = 0; i < 12; ++i) {
    engine::GameObject& b = canvas.addChild({.name = "Button"});
    auto& rect = b.addComponent<engine::UiRect>();
    rect.anchor = {i % 2 ? 1.0f : 0.0f, (i / 2) / 5.0f};
    rect.offset = {i % 2 ? -150.0f : 150.0f, 0};
    rect.size = {200, 90};
    b.addComponent<engine::Image>().color = {0.2f, 0.55f, 0.9f};
    b.addComponent<engine::Button>();
    b.addChild({.name = "Label"}).addComponent<engine::Text>().text = "<b>Button</b>";
  }
  return scene;
}

void reportFrames(benchmark::State& state, double engineSeconds, double drawSeconds,
                  const engine::RenderStats& stats) {
  double frames = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["engine_ms"] = engineSeconds * 1000 / frames;
  state.counters["draw_cpu_ms"] = drawSeconds * 1000 / frames;
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["instances"] = stats.instances;
  state.counters["culled"] = stats.culled;
}

/// A window and the game in it, made as the game's start makes them.
struct WindowedGame {
  std::unique_ptr<engine::WindowFrontEnd> window;
  std::optional<app::GameLauncher> launcher;
  engine::Engine* game = nullptr;

  /// False, with the benchmark skipped and the reason given, when either can't be made.
  bool open(benchmark::State& state) {
    std::string error;
    window = engine::WindowFrontEnd::open(benchWindow(), error);
    if (!window) {
      state.SkipWithError(("no window (" + error + "); run bench/run-window-bench.sh").c_str());
      return false;
    }
    launcher.emplace(benchGame());
    game = launcher->launch(error);
    if (!game) {
      state.SkipWithError(error.c_str());
      return false;
    }
    return true;
  }
};

/// Frames of `scene` (or, when null, of the scene the game loads) drawn and shown.
void runFrames(benchmark::State& state, std::unique_ptr<engine::Scene> scene,
               const char* sceneName) {
  WindowedGame windowed;
  if (!windowed.open(state)) return;
  engine::WindowFrontEnd* window = windowed.window.get();
  engine::Engine* game = windowed.game;
  if (scene) {
    game->runScene(std::move(scene));
  } else {
    game->settings().setInt("MHorse", 1);
    game->settings().setInt("HLevel", 1);
    game->loadScene(sceneName);
  }
  for (int i = 0; i < 30; ++i) {  // settle: scene load, first uploads
    game->step(1.0 / 60);
    window->draw(*game);
    window->present();
  }
  double engineSeconds = 0, drawSeconds = 0, listSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    game->step(1.0 / 60);
    auto t1 = Clock::now();
    window->draw(*game);
    auto t2 = Clock::now();
    window->present();
    engineSeconds += std::chrono::duration<double>(t1 - t0).count();
    drawSeconds += std::chrono::duration<double>(t2 - t1).count();
    listSeconds += window->renderer().stats().listSeconds;
  }
  reportFrames(state, engineSeconds, drawSeconds, window->renderer().stats());
  state.counters["list_ms"] = listSeconds * 1000 / static_cast<double>(state.iterations());
}

void BM_Frame_Gameplay(benchmark::State& state) {
  runFrames(state, nullptr, "Gameplay");
}
BENCHMARK(BM_Frame_Gameplay)->Name("Frame/Gameplay")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Frame_BusyWorld(benchmark::State& state) {
  runFrames(state, busyWorld(), nullptr);
}
BENCHMARK(BM_Frame_BusyWorld)
    ->Name("Frame/BusyWorld")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    WindowedGame windowed;
    if (!windowed.open(state)) return;
    engine::WindowFrontEnd* window = windowed.window.get();
    engine::Engine* game = windowed.game;
    game->loadScene("MainMenu");
    game->step(1.0 / 60);
    window->draw(*game);
    window->present();
    window->finishDrawing();
  }
}
BENCHMARK(BM_StartToFirstFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
