#pragma once
// The one writer of the lifecycle flags: a component's created / enabled-and-told / started /
// destroy flags and an object's active-in-hierarchy. Objects, components and scenes move
// things through their steps here only, so every path that brings a component up (a scene's
// first pass, activating an object, attaching a component, enabling one) applies the same
// guards. Internal to the engine: game code uses GameObject and Component.
//
// The guards, in one place:
//   - onCreate runs once, the first time the component's object is active in a running scene.
//   - onEnable runs when an enabled, created component is on an active object and was not told
//     yet; onDisable pairs with it.
//   - Neither onEnable nor onStart runs for a component that is on its way out: its own destroy
//     or that of its object (or an ancestor) is pending.
//   - onDestroy runs once, only for a created component.

namespace engine {

class Component;
class GameObject;

class Lifecycle {
 public:
  /// Brings the object up or down after its own flag, its parent or its scene changed:
  /// creation, enable, disable steps of its tree run inside the call.
  static void refresh(GameObject& object, bool parentActive);

  /// A scene's first pass, in two halves. `layOut` marks every object of the tree active in
  /// hierarchy as its flags and its parents' say, before any step runs, so that a creation
  /// step may reach any object of the scene; `createLaidOut` then runs the creation and
  /// enable steps, depth first, of the objects still waiting for them.
  static void layOut(GameObject& root, bool parentActive);
  static void createLaidOut(GameObject& root);

  /// A component just attached to its object.
  static void attached(Component& component);
  static void setEnabled(Component& component, bool enabled);
  /// Runs onStart when it is due: enabled and told so, not started, not on its way out.
  static void startIfDue(Component& component);
  /// Marks the component for destruction; false when it already was.
  static bool markForDestroy(Component& component);
  /// Disables (when it was enabled) and destroys the component now; its routines and
  /// delayed calls end.
  static void destroyNow(Component& component);

  /// The component's destroy, or its object's or an ancestor's, is pending.
  static bool goingAway(const Component& component);

 private:
  static void bringUp(Component& component);
  static void enableIfDue(Component& component);
  static void disableIfTold(Component& component);
  static void bringUpComponents(GameObject& object);
};

}  // namespace engine
