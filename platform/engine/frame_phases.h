#pragma once
// One frame of the engine, in order, and where the systems that plug into it step.
//
//   1. start-ups     pending onStart of components enabled since the last frame
//   2. fixed steps   0 or more: components' onFixedStep, then each system's fixed step
//   3. frame         components' onFrame
//   4. routines      due routines, then due delayed calls
//   5. late          components' onLateFrame, then each system's late step
//   6. end of frame  destroys, background scene loads, a pending scene load, then each
//                    system's end of frame, then the settings commit
//
// The front end draws after the frame, from the state it left. A scene change (in 6) tells
// each system that the old scene is ending before its objects go.
//
// In every phase they take part in, the systems run slot by slot in the order below; systems
// of one slot run in the order they were made. A system names its slot in
// `EngineSystem::order()`: the engine knows the slots, never the systems' classes, so that
// the systems depend on it and not the reverse.

namespace engine {

struct SystemSlot {
  enum : int {
    /// Physics (PhysicsWorld). Fixed step: simulates, then delivers the triggers' and the
    /// contacts' reports, first, so that whatever steps after it sees the bodies where this
    /// step left them. Late step: the exits owed for colliders switched off during the
    /// frame, while the side that went can still be named. Scene ending: nothing reports
    /// across a scene change.
    Physics = -1,
    /// Every system that needs no place of its own: the UI pointers (scene ending: presses
    /// on the old scene's controls are let go), the services (end of frame: programs that
    /// opened an address are reaped), and those that only keep state for their module
    /// (the mesh cache, clip lengths, button presses, walkable ground, the player's
    /// preferences, the input recorder).
    Shared = 0,
    /// Input. End of frame: forgets which keys went down in this frame; last, so that every
    /// end of frame before it still reads this frame's presses.
    Input = 1,
  };
};

}  // namespace engine
