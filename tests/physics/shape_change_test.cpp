// A static collider's shape written in play, as a scenario's set-field writes it, counts from
// the next fixed step on, although the world no longer looks at colliders that stay put.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/physics/physics.h"
#include "tests/support/one_scene.h"

namespace engine {
namespace {

class PhysicsGateProbe : public Component {
 public:
  int32_t enters = 0;
  void onTriggerEnter(Collider&) override { ++enters; }
};
RC_REGISTER_COMPONENT(PhysicsGateProbe,
                      [](auto& k) { k.field("enters", &PhysicsGateProbe::enters); });

// "Gate": a static box at the origin (1 x 1, a solid) and a still kinematic cow 2 units
// along +X.
std::unique_ptr<SceneProvider> gateScenes() {
  return std::make_unique<test_support::OneScene>("Gate", [](Scene& scene) {
    GameObject& gate = scene.createObject({.name = "Gate"});
    gate.addComponent<BoxCollider>();
    gate.addComponent<PhysicsGateProbe>();
    GameObject& cow = scene.createObject({.name = "Cow", .position = {2, 0, 0}});
    cow.addComponent<BoxCollider>();
    cow.addComponent<RigidBody>().isKinematic = true;
  });
}

TEST(ShapeChange, StaticColliderWrittenInPlayTakesItsNewShape) {
  struct Case {
    const char* name;
    const char* writes;  // set-field lines
  };
  const Case cases[] = {
      {"a trigger grows over the cow",
       "set-field /Gate#BoxCollider isTrigger true\n"
       "frames 3\nexpect field /Gate#PhysicsGateProbe enters 0\n"
       "set-field /Gate#BoxCollider size 4,1,4\n"},
      {"a trigger's centre moves onto the cow",
       "set-field /Gate#BoxCollider isTrigger true\n"
       "frames 3\nexpect field /Gate#PhysicsGateProbe enters 0\n"
       "set-field /Gate#BoxCollider center 2,0,0\n"},
      {"a solid under the cow becomes a trigger",
       "set-field /Gate#BoxCollider size 6,1,6\n"
       "frames 3\nexpect field /Gate#PhysicsGateProbe enters 0\n"
       "set-field /Gate#BoxCollider isTrigger true\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    engine.setSceneProvider(gateScenes());
    std::ostringstream out;
    scenario::Runner runner(engine, out, 1.0 / 60);
    const std::string script = std::string("load Gate\nframes 1\n") + c.writes +
                               "frames 3\nexpect field /Gate#PhysicsGateProbe enters 1\n";
    EXPECT_EQ(runner.runText(script, "shape.scenario"), 0) << out.str();
  }
}

}  // namespace
}  // namespace engine
