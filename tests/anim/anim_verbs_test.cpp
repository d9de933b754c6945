// The scenario verbs that check clips, parameters and states.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/anim/animation.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"

namespace engine {
namespace {

// Runs each scenario line against the same prepared scene and checks the runner's exit code: 0
// when the expectation holds, 1 when it fails, 2 when the line is refused, as for a path without
// its leading slash.
TEST(AnimVerbs, PassOnWhatIsThereAndSayWhatWasFoundOtherwise) {
  struct Case {
    const char* line;
    int exit;
    const char* output;  // a part of what the runner prints for a failed expectation
  };
  const Case cases[] = {
      {"expect clip /Horse Walk", 0, ""},
      {"expect clip /Horse Idle", 1, "clip Idle on /Horse, found Walk (blend 0.53"},
      {"expect clip /Gate Walk", 1, "found no Animation on /Gate"},
      {"expect clip /Nobody Walk", 1, "found no object at /Nobody"},
      {"expect parameter /Gate doorOpen true", 0, ""},
      {"expect parameter /Gate doorOpen false", 1,
       "parameter doorOpen = false on /Gate, found true"},
      {"expect parameter /Gate locked true", 1, "found no such parameter"},
      {"expect parameter /Gate doorOpen yes", 2, ""},  // malformed: refused before running
      {"expect state /Gate Open", 0, ""},
      {"expect state /Gate Shut", 1, "state Shut on /Gate, found Open"},
      {"expect state Gate Open", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh engine for each case, so no case sees the clips, states or time left by another.
    Engine engine;
    auto scene = std::make_unique<Scene>("Anim");
    Animation& anim = scene->createObject({.name = "Horse"}).addComponent<Animation>();
    anim.clips = {"Walk", "Idle"};
    anim.clip = "Idle";
    Animator& gate = scene->createObject({.name = "Gate"}).addComponent<Animator>();
    gate.parameters = {"doorOpen"};
    gate.states = {"Shut", "Open"};
    gate.transitions = {"Shut -> Open when doorOpen"};
    engine.runScene(std::move(scene));
    // The fade to Walk takes 0.3 s and gets 0.15 + 0.01 s from the two steps: 0.16 / 0.3 gives the
    // 0.53 in the expected text.
    anim.crossFade("Walk");
    engine.step(0.15);
    gate.setBool("doorOpen", true);
    // States change only in a frame step, so without this one the gate would still be Shut.
    engine.step(0.01);

    std::ostringstream out;
    scenario::Runner runner(engine, out, 1.0 / 60);
    EXPECT_EQ(runner.runText(std::string(c.line) + "\n", "anim.scenario"), c.exit) << out.str();
    // An empty expected text is found in any output, so those cases rest on the exit code alone.
    EXPECT_NE(out.str().find(c.output), std::string::npos) << out.str();
  }
}

}  // namespace
}  // namespace engine
