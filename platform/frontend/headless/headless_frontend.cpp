/*
 * Plays a game on a fixed frame time, either from a scenario file or freely until a frame count or
 * a quit ends it. HeadlessFrontEnd::run picks the mode; both modes bring in a start scene through
 * startScene and end a started game through the launcher, if there is one. A failed start or save
 * makes a successful run return 1.
 */
#include "platform/frontend/headless/headless_frontend.h"

#include <iostream>

#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"

namespace engine {

namespace {

int fail(const HeadlessOptions& options, const std::string& message) {
  if (options.reportFailure) options.reportFailure(message);
  return 1;
}

}  // namespace

bool startScene(Engine& engine, const std::string& name, const std::function<void()>& stepFrame) {
  engine.loadScene(name);
  // The frame has to run before the names are compared, because it is what brings the scene in.
  stepFrame();
  return engine.scene().name() == name;
}

int playScenario(Engine& engine, const HeadlessOptions& options,
                 const std::function<void(Engine&)>& afterFrame) {
  std::ostream& out = options.out ? *options.out : std::cout;
  scenario::Runner runner(engine, out, options.frameSeconds);
  runner.setLauncher(options.launcher);
  runner.setAfterFrame(afterFrame);
  if (options.startScene &&
      !startScene(engine, *options.startScene, [&runner] { runner.frames(1); }))
    return fail(options, "cannot start scene " + *options.startScene);
  int code = runner.runFile(*options.scenario);
  // The exit-time save is part of the run: its failure is printed like any error line.
  if (options.launcher) {
    // Asks the runner for its engine, since a `restart` may have replaced the one passed in.
    std::string unsaved = options.launcher->end(runner.engine());
    if (!unsaved.empty()) {
      fail(options, unsaved);
      // A scenario that already failed keeps its own code, 1 or 2.
      if (code == 0) code = 1;
    }
  }
  return code;
}

int playFrames(Engine& engine, const HeadlessOptions& options,
               const std::function<void()>& stepFrame, const std::function<bool()>& keepGoing) {
  if (!options.startScene) return fail(options, "no scene to start with");
  std::ostream& out = options.out ? *options.out : std::cout;
  // Headless play shows where it is, as a scenario does.
  int listener =
      engine.onSceneLoaded([&out](Scene& scene) { out << "scene " << scene.name() << '\n'; });
  int code = 0;
  if (!startScene(engine, *options.startScene, stepFrame)) {
    code = fail(options, "cannot start scene " + *options.startScene);
  } else {
    // Counting starts at 1 because startScene has already run a frame: with `frames` at 60, this
    // loop adds 59.
    for (int frame = 1;
         (!options.frames || frame < *options.frames) && !engine.quitRequested() && keepGoing();
         ++frame)
      stepFrame();
    // Progress that can't be saved is never dropped in silence: the log's line names it.
    if (options.launcher && !options.launcher->end(engine).empty()) code = 1;
  }
  engine.removeSceneListener(listener);
  return code;
}

int HeadlessFrontEnd::run(Engine& engine) {
  if (options_.scenario) return playScenario(engine, options_);
  const double frameSeconds = options_.frameSeconds;
  return playFrames(
      engine, options_, [&engine, frameSeconds] { engine.step(frameSeconds); },
      [] { return true; });
}

}  // namespace engine
