#pragma once
// The truck's trigger logic: parking hands control from the truck to the animal on foot, a
// "Finish" volume completes the level, and obstacles and traffic cars fail it. It also picks
// the walking controls of the active mode and, three seconds into the level, points the follow
// camera at the level's first animal.

#include <set>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/time/routine.h"
#include "progress/mode_fields.h"

namespace engine {
class Animator;
class Image;
class RigidBody;
}  // namespace engine

/// Holds each mode's walking controls under the mode's `controlsField`.
class playerscript : public engine::Component, public ModeFields<engine::ObjectRef, playerscript> {
 public:
  /// The parking bar; its fill amount (0 to 1) is the parking progress.
  engine::Ref<engine::Image> _parkingimg;
  /// Shown when control passes to the animal.
  engine::ObjectRef _back;
  /// The animal that parking hands control to; set by the camera hand-over and "park1".
  engine::ObjectRef _sheep;
  engine::ObjectRef _vxcCam;
  /// Carries the follow camera.
  engine::ObjectRef maincam;
  engine::ObjectRef truckcontrol;
  /// Walking controls of the active mode; chosen at creation.
  engine::ObjectRef animalcontroller;
  engine::ObjectRef _nextdestipoint;
  engine::ObjectRef LevelComplete;
  engine::ObjectRef levelfail;
  /// The animal holder "Animals"; set when it is looked up.
  engine::ObjectRef _1stanimal;
  /// In lion mode `_nextdestipoint` starts where this object stands.
  engine::ObjectRef _cube;
  /// A door with the boolean parameter "doorOpen".
  engine::Ref<engine::Animator> _door;
  /// The frame of the parking bar.
  engine::ObjectRef parkingimgg;
  engine::ObjectRef backk;

  void onCreate() override;
  void onStart() override;
  void onTriggerStay(engine::Collider& other) override;
  void onTriggerEnter(engine::Collider& other) override;
  void onCollisionEnter(const engine::Collision& collision) override;

  /// The field holding that mode's walking controls.
  const engine::ObjectRef* modeControls(const AnimalMode& mode) const;

  /// Seconds of real time from the start of the level to the camera hand-over.
  static constexpr float kHandOverDelay = 3;
  /// Seconds of game time from hitting a traffic car to the level-failed panel.
  static constexpr float kTrafficFailDelay = 2;
  /// Parking progress added by each physics step spent inside a parking volume.
  static constexpr float kParkingStep = 0.005f;

 private:
  engine::Routine wait();
  engine::Routine waitfail();

  engine::RigidBody* truckBody();
  void setTruckKinematic(bool kinematic);
  void holdTruck(engine::GameObject& volume);
  void completeParking(engine::GameObject& volume);
  void completePark1();
  void openDoor();
  /// The steps both parking completions begin with: truck off, cameras and controls over.
  void handOverToAnimal();
  void releaseAnimal();
  void letAnimalWalk();
  void enableAnimalCollider();
  void enableAnimalWalker();
  void releaseAnimalBody();
  /// The component T on `part` (`_sheep` itself or one of its children), or nullptr after one
  /// line saying that `_sheep` has no `what` to `use`.
  template <class T>
  T* animalPart(engine::GameObject& animal, engine::GameObject* part, std::string_view what,
                std::string_view use);
  /// Looks up the animal holder and its first animal; false when there is none to hand over
  /// to, with one error line for each `why` while the holder stays missing.
  bool findFirstAnimal(std::string_view why);
  void failLevel();
  /// An error line naming this truck, written once per distinct problem (parking asks every
  /// physics step).
  void reportOnce(const std::string& problem);
  void disableListener();

  engine::Ref<engine::RigidBody> body_;
  std::set<std::string, std::less<>> reported_;
  std::set<std::string, std::less<>> holderReported_;
  // A level ends once: later reports (another collider of the truck, a second crash whose
  // routine ends in the same frame) must not show a second panel or record a second event.
  bool levelEnded_ = false;
};
