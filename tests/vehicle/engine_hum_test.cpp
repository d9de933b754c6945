// The truck's engine note follows its speed.

#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/engine_hum.h"
#include "platform/vehicle/truck_driving.h"

namespace {

using engine::EngineHum;

// Checks the engine note twice: first pitchFor as a plain calculation, then an EngineHum on a
// truck driven through the input axis. In the second test the hum sits on the same object as the
// driving model and the audio source, takes the speed from the one and sets the pitch of the
// other.
TEST(EngineHum, PitchRunsFromIdleToTopWithTheShareOfTopSpeed) {
  struct Case {
    float speed;
    float pitch;
  };
  // Top speed 10 forward, 4 in reverse; idle 0.8, top 1.6.
  const Case cases[] = {
      {0, 0.8f},  {5, 1.2f},  {10, 1.6f}, {25, 1.6f},  // past top speed (pushed, downhill)
      {-2, 1.2f}, {-4, 1.6f},                          // reverse, by its own top speed
  };
  // Pitch is idle plus the share of top speed times (top - idle), with the share limited to 1.
  // Speed 5 of 10 gives 0.8 + 0.5 * 0.8 = 1.2, and so does -2 with a reverse top speed of 4.
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(EngineHum::pitchFor(c.speed, 10, 4, 0.8f, 1.6f), c.pitch) << c.speed;
  // A truck that can't move hums at idle.
  EXPECT_FLOAT_EQ(EngineHum::pitchFor(3, 0, 0, 0.8f, 1.6f), 0.8f);
}

TEST(EngineHum, TheNoteRisesAsTheTruckSpeedsUpAndFallsBackWhenItStops) {
  engine::Engine game;
  auto scene = std::make_unique<engine::Scene>("Road");
  engine::GameObject& truck = scene->createObject({.name = "Truck"});
  truck.addComponent<engine::BoxCollider>().size = {2, 2, 4};
  truck.addComponent<engine::RigidBody>().mass = 1200;
  auto& driving = truck.addComponent<engine::TruckDriving>();
  auto& source = truck.addComponent<engine::AudioSource>();
  source.loop = true;
  auto& hum = truck.addComponent<EngineHum>();
  game.runScene(std::move(scene));
  auto& input = game.system<engine::Input>();

  game.step(1.0 / 60);
  EXPECT_FLOAT_EQ(source.pitch, hum.idlePitch);
  // The axis keeps its value until it is set again, so one call holds the throttle for the whole
  // loop.
  input.setAxis(engine::InputSource::Script, "Vertical", 1);
  float last = source.pitch;
  for (int i = 0; i < 60; ++i)
    game.step(1.0 / 60);
  EXPECT_GT(source.pitch, last);
  // The tolerance leaves room for a pitch that trails the speed slightly.
  EXPECT_NEAR(source.pitch,
              EngineHum::pitchFor(driving.forwardSpeed(), driving.topSpeed, driving.reverseSpeed,
                                  hum.idlePitch, hum.topPitch),
              0.05f);
  input.setAxis(engine::InputSource::Script, "Vertical", 0);
  // Ten seconds of frames, to let the truck roll out without throttle.
  for (int i = 0; i < 600; ++i)
    game.step(1.0 / 60);
  EXPECT_NEAR(source.pitch, hum.idlePitch, 0.01f);
}

}  // namespace
