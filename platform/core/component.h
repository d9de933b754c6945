#pragma once
// Components give scene objects their behaviour. The engine calls their steps in this order
// (pinned by tests/core/lifecycle_test.cpp):
//
//   onCreate     once, when the object first becomes active in a running scene; also for a
//                disabled component. Objects of a scene are created in file order, depth
//                first; within an object, component by component: onCreate then onEnable.
//                A loaded scene's objects are all active as laid out before the first
//                onCreate runs, so onCreate may call, start routines on or read any object
//                of the scene, earlier or later in the file.
//   onEnable     whenever the component becomes enabled on an active object.
//   onStart      once, before the component's first fixed or frame step, only while enabled.
//   onFixedStep  every fixed step (0.02 s of scaled time; none while the time scale is 0).
//   trigger and collision reports, after each fixed step's physics (also to disabled ones).
//   onFrame      every frame.
//   (routines and delayed calls resume here)
//   onLateFrame  every frame, after routines (cameras).
//   onDisable    when disabled or its object deactivated, and before destruction.
//   onDestroy    at the end of the frame in which its object (or it) was destroyed.
//
// A component on its way out (its destroy, or its object's, pending) gets no onEnable and no
// onStart. The flags behind these steps have one writer, platform/core/lifecycle.cpp.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/handle.h"

namespace engine {

class Collider;
struct Collision;
class Engine;
class GameObject;
class Routine;
class Scene;

/// Where a member of a component lives, compared by address only: how a component names one
/// of its registered fields from the member itself.
class FieldAddress {
 public:
  template <class M>
  FieldAddress(const M* member) : at_(reinterpret_cast<const std::byte*>(member)) {}
  friend bool operator==(FieldAddress, FieldAddress) = default;

 private:
  const std::byte* at_;
};

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  bool hasOwner() const { return owner_ != nullptr; }
  /// The engine of the running scene the component is in. Only valid once created.
  Engine& engine() const;
  Scene* scene() const;

  bool enabled() const { return enabled_; }
  /// Enables or disables the component; onEnable/onDisable run inside the call.
  void setEnabled(bool enabled);
  /// Enabled, on an object active in a running scene.
  bool isActiveAndEnabled() const;
  bool created() const { return created_; }
  bool started() const { return started_; }

  /// The physics reports a component can hear. It hears those its class overrides (every
  /// one, for a class that is not registered), so that a report skips the rest.
  enum Report : uint8_t {
    kTriggerEnter = 1,
    kTriggerStay = 2,
    kTriggerExit = 4,
    kCollisionEnter = 8,
  };
  bool hears(Report report) const { return (hears_ & report) != 0; }

  /// The registered kind name, or "?" for an unregistered class.
  const std::string& kindName() const;

  // Steps the engine calls; see the order at the top of this file.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onFixedStep() {}
  virtual void onFrame() {}
  virtual void onLateFrame() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
  virtual void onCollisionEnter(const Collision& /*collision*/) {}
  /// Called after a field was written from outside while the scene runs (a scenario's
  /// set-field): a component that handed its fields on elsewhere (a collider's shape to the
  /// physics world) takes the new values here.
  virtual void onFieldsChanged() {}

  /// Starts a routine owned by this component: it runs at once up to its first wait. It
  /// ends when the component is destroyed or its object deactivated, not when disabled.
  void startRoutine(Routine&& routine);
  /// Ends every routine this component owns.
  void stopAllRoutines();
  /// Calls the registered operation `operation` of this component after `delaySeconds` of
  /// scaled game time (never in the current frame). Ends with the component.
  void invoke(std::string operation, float delaySeconds);

  /// The wired reference, or nullptr; an empty reference is written to the error log once
  /// per component and field, naming both. `field` is one of this component's registered
  /// fields (or an element of one), so the line names the scene's wiring key.
  template <class T>
  T* wired(const Ref<T>& field) const {
    if (T* t = field.get()) return t;
    reportEmpty(fieldKey(&field));
    return nullptr;
  }

  /// The registered wiring key of the member at `member` ("_tires[1]" for an element of an
  /// array field). Naming anything but a registered field is a programmer error.
  std::string fieldKey(FieldAddress member) const;

  Lifetime& lifetime() { return lifetime_; }
  const Lifetime& lifetime() const { return lifetime_; }

  /// Marks the component for destruction at the end of the frame.
  void destroy();
  /// Marked for destruction at the end of this frame.
  bool destroyPending() const { return destroyPending_; }

 private:
  friend class GameObject;  // sets the owner
  friend class Lifecycle;   // the one writer of the flags below
  friend class Scene;       // reads them in its passes; keeps the slot
  void reportEmpty(std::string_view field) const;

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enableDelivered_ = false;  // onEnable ran and onDisable is owed
  bool destroyPending_ = false;
  bool destroyed_ = false;
  uint8_t hears_ = kTriggerEnter | kTriggerStay | kTriggerExit | kCollisionEnter;
  int liveRoutines_ = 0;
  // Where the component sits in each of its scene's lists (see Scene::ComponentList).
  uint32_t sceneSlots_[4] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot};
  static constexpr uint32_t kNoSlot = UINT32_MAX;
  // Made on the first report: nearly every component never has one.
  mutable std::unique_ptr<std::set<std::string, std::less<>>> reportedEmpty_;
  Lifetime lifetime_;

  friend class Scheduler;
};

}  // namespace engine
