#pragma once
// The guide arrow: turns towards its target every frame. The mission scripts and the dog
// pickup point choose the target.

#include "platform/core/component.h"
#include "platform/core/handle.h"

class ArrowTarget : public engine::Component {
 public:
  /// What the arrow points at; the level set-up or the scene provides it.
  engine::ObjectRef _target;

  void onFrame() override;
};
