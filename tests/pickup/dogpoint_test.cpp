// The dog's pickup point: the dog walked in is put into the truck, once, and nothing else
// that enters counts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/truck/trigger_scene.h"
#include "triggers/ArrowTarget.h"
#include "triggers/dogpoint.h"

namespace {

using engine::GameObject;

// Calls the pickup's trigger handler directly on a scene wired with the objects it switches, and
// compares the outcome as one line of text. The constructor builds and wires the scene; a test may
// still alter the wiring before start() and frame(), and then passes a chosen collider to
// onTriggerEnter. state() reads the scene back, and kBefore and kAfter are the texts it is held
// against. The unwired test builds a bare scene of its own instead.
struct PickupScene : trigger_test::TriggerScene {
  PickupScene() {
    walkControls = &object("DogControls");
    // The objects made with false start switched off, so that the pickup turning them on shows in
    // state().
    driveControls = &object("TruckControls", nullptr, "Untagged", false);
    nextTarget = &object("NextTarget");
    truckDog = &object("TruckDog", nullptr, "Untagged", false);
    back1 = &object("Back1", nullptr, "Untagged", false);
    back2 = &object("Back2");
    arrow = &object("Arrow").addComponent<ArrowTarget>();
    arrow->_target = &object("Pickup");
    vxcCam = &object("VxcCam", nullptr, "Untagged", false);
    mainCam = &object("MainCam");
    truck = &object("Truck", nullptr, "Player");
    truckBody = &truck->addComponent<engine::RigidBody>();
    truckBody->isKinematic = true;
    truckCollider = &truck->addComponent<engine::BoxCollider>();
    dog = &object("Dog");
    // The tag goes with the collider, but the object that must go inactive is the dog handed in
    // with it.
    dogCollider = &volume("DogCollider", "animal", dog);
    point = &object("DogPoint").addComponent<dogpoint>();
    point->animalcontrols = walkControls;
    point->truckcontrols = driveControls;
    point->nexttargert = nextTarget;
    point->truckdog = truckDog;
    point->back1 = back1;
    point->back2 = back2;
    point->_target = arrow;
    point->vxccam = vxcCam;
    point->maincam = mainCam;
    point->_player = truck;
  }

  /// Everything the pickup changes, in one line.
  std::string state() const {
    auto on = [](const GameObject* o) { return o->activeSelf() ? "1" : "0"; };
    // A null arrow target prints as "-", so a lost target fails as readable text instead of a
    // crash.
    return std::string("dog=") + on(dog) + " truckdog=" + on(truckDog) +
           " walk=" + on(walkControls) + " drive=" + on(driveControls) + " vxc=" + on(vxcCam) +
           " main=" + on(mainCam) + " back1=" + on(back1) + " back2=" + on(back2) +
           " kinematic=" + (truckBody->isKinematic ? "1" : "0") +
           " arrow=" + (arrow->_target ? arrow->_target->name() : "-") +
           " armed=" + on(&point->gameObject());
  }

  GameObject* walkControls;
  GameObject* driveControls;
  GameObject* nextTarget;
  GameObject* truckDog;
  GameObject* back1;
  GameObject* back2;
  ArrowTarget* arrow;
  GameObject* vxcCam;
  GameObject* mainCam;
  GameObject* truck;
  engine::RigidBody* truckBody;
  engine::BoxCollider* truckCollider;
  GameObject* dog;
  engine::BoxCollider* dogCollider;
  dogpoint* point;
};

class DogPickup : public ::testing::Test, public PickupScene {};

// Every field here differs from its value in kAfter, so a single switch left out of the pickup
// makes the comparison fail.
const char* const kBefore =
    "dog=1 truckdog=0 walk=1 drive=0 vxc=0 main=1 back1=0 back2=1 kinematic=1 arrow=Pickup "
    "armed=1";
// armed=0 is what makes the pickup happen once: the point switches off its own object.
const char* const kAfter =
    "dog=0 truckdog=1 walk=0 drive=1 vxc=1 main=0 back1=1 back2=0 kinematic=0 arrow=NextTarget "
    "armed=0";

TEST_F(DogPickup, TheDogGoesIntoTheTruckAndThePlayerDrivesOn) {
  start();
  frame();
  EXPECT_EQ(state(), kBefore);
  point->onTriggerEnter(*dogCollider);
  EXPECT_EQ(state(), kAfter);
}

TEST_F(DogPickup, OnlyTheDogCountsAndTheVolumeStaysArmedUntilItComes) {
  start();
  frame();
  // "animal1" starts with the right tag, so a comparison by prefix would fail here.
  for (const char* tag : {"animal1", "Player", "traffic", "Untagged"}) {
    auto& other = volume(std::string("Other_") + tag, tag);
    point->onTriggerEnter(other);
    EXPECT_EQ(state(), kBefore) << tag;
  }
  point->onTriggerEnter(*truckCollider);  // the truck drives through first
  EXPECT_EQ(state(), kBefore);
  point->onTriggerEnter(*dogCollider);
  EXPECT_EQ(state(), kAfter);
}

// With no next place wired the arrow keeps pointing where it did, rather than at nothing.
TEST_F(DogPickup, AnUnwiredNextTargetIsReportedAndTheArrowKeepsItsTarget) {
  // Cleared before start(), so the point never runs with the target wired.
  point->nexttargert.reset();
  start();
  frame();
  point->onTriggerEnter(*dogCollider);
  EXPECT_EQ(state(),
            "dog=0 truckdog=1 walk=0 drive=1 vxc=1 main=0 back1=1 back2=0 kinematic=0 "
            "arrow=Pickup armed=0");
  // One error for the one missing field; the state above shows that the other steps were still
  // carried out.
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors().front().find("nexttargert"), std::string::npos) << log.errors().front();
}

}  // namespace

namespace {

TEST(DogPickupUnwired, APickupWithNothingWiredReportsItAndStillSwitchesOff) {
  trigger_test::TriggerScene t;
  auto& point = t.object("DogPoint").addComponent<dogpoint>();
  GameObject& dog = t.object("Dog");
  auto& collider = t.volume("Collider", "animal", &dog);
  t.start();
  t.frame();
  // No field of the point refers to the dog here, so it can only be reached through the collider
  // passed in.
  point.onTriggerEnter(collider);
  EXPECT_FALSE(dog.activeSelf());
  EXPECT_FALSE(point.gameObject().activeSelf());
  std::string errors;
  // The messages are joined because neither their order nor their number matters, only that each
  // name below turns up somewhere.
  for (const std::string& line : t.log.errors())
    errors += line + "\n";
  for (const char* named : {"_player", "_target", "nexttargert", "vxccam", "truckdog"})
    EXPECT_NE(errors.find(named), std::string::npos) << named << " in\n" << errors;
}

}  // namespace
