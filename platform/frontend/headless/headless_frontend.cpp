#include "platform/frontend/headless/headless_frontend.h"

#include <iostream>

#include "platform/core/engine.h"
#include "platform/frontend/headless/scenario.h"

namespace engine {

bool startScene(Engine& engine, const std::string& name, const std::function<void()>& stepFrame) {
  engine.loadScene(name);
  stepFrame();
  return engine.scene().name() == name;
}

int HeadlessFrontEnd::fail(const std::string& message) const {
  if (options_.reportFailure) options_.reportFailure(message);
  return 1;
}

int HeadlessFrontEnd::run(Engine& engine) {
  std::ostream& out = options_.out ? *options_.out : std::cout;
  const double frameSeconds = options_.frameSeconds;

  if (options_.scenario) {
    scenario::Runner runner(engine, out, frameSeconds);
    if (options_.startScene &&
        !startScene(engine, *options_.startScene, [&runner] { runner.frames(1); }))
      return fail("cannot start scene " + *options_.startScene);
    return runner.runFile(*options_.scenario);
  }

  if (!options_.startScene) return fail("no scene to start with");
  // Headless play shows where it is, as a scenario does.
  int listener =
      engine.onSceneLoaded([&out](Scene& scene) { out << "scene " << scene.name() << '\n'; });
  auto step = [&engine, frameSeconds] { engine.step(frameSeconds); };
  int code = 0;
  if (!startScene(engine, *options_.startScene, step)) {
    code = fail("cannot start scene " + *options_.startScene);
  } else {
    for (int frame = 1; (!options_.frames || frame < *options_.frames) && !engine.quitRequested();
         ++frame)
      step();
  }
  engine.removeSceneListener(listener);
  return code;
}

}  // namespace engine
