#include "platform/frontend/headless/play_loop.h"

#include <iostream>

#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"

namespace engine {

namespace {

int fail(const PlayOptions& options, const std::string& message) {
  if (options.reportFailure) options.reportFailure(message);
  return 1;
}

/// Loads `name` and runs the frame that brings it in; false when the scene is not running
/// afterwards (it is unknown or invalid: the log says why).
bool startScene(Engine& engine, const std::string& name, const std::function<void()>& frame) {
  engine.loadScene(name);
  frame();
  return engine.scene().name() == name;
}

int playScenario(Engine& engine, const PlayOptions& options, PlayDevices& devices) {
  std::ostream& out = options.out ? *options.out : std::cout;
  scenario::Runner runner(engine, out, options.frameSeconds);
  runner.setLauncher(options.launcher);
  runner.setAfterFrame([&devices](Engine& game) {
    devices.poll(game);
    devices.show(game);
  });
  if (options.startScene &&
      !startScene(engine, *options.startScene, [&runner] { runner.frames(1); }))
    return fail(options, "cannot start scene " + *options.startScene);
  int code = runner.runFile(*options.scenario);
  // The exit-time save is part of the run: its failure is printed like any error line.
  if (options.launcher) {
    std::string unsaved = options.launcher->end(runner.engine());
    if (!unsaved.empty()) {
      fail(options, unsaved);
      if (code == 0) code = 1;
    }
  }
  return code;
}

int playFrames(Engine& engine, const PlayOptions& options, PlayDevices& devices) {
  if (!options.startScene) return fail(options, "no scene to start with");
  std::ostream& out = options.out ? *options.out : std::cout;
  // Free play shows where it is, as a scenario does.
  int listener =
      engine.onSceneLoaded([&out](Scene& scene) { out << "scene " << scene.name() << '\n'; });
  auto frame = [&] {
    devices.runFrame(engine, options.frameSeconds);
    devices.show(engine);
  };
  int code = 0;
  // A quit while the game was starting up (the window closed at once, the desktop ending the
  // game) ends it before its first frame as it would after any other.
  bool open = devices.poll(engine);
  if (open && !startScene(engine, *options.startScene, frame)) {
    code = fail(options, "cannot start scene " + *options.startScene);
  } else {
    for (int n = 1; open && (!options.frames || n < *options.frames) && !engine.quitRequested() &&
                    devices.poll(engine);
         ++n)
      frame();
    // Progress that can't be saved is never dropped in silence: the log's line names it.
    if (options.launcher && !options.launcher->end(engine).empty()) code = 1;
  }
  engine.removeSceneListener(listener);
  return code;
}

}  // namespace

void PlayDevices::runFrame(Engine& game, double frameSeconds) {
  game.step(frameSeconds);
}

int play(Engine& game, const PlayOptions& options, PlayDevices& devices) {
  return options.scenario ? playScenario(game, options, devices)
                          : playFrames(game, options, devices);
}

}  // namespace engine
