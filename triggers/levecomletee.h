#pragma once
// A plain level-complete volume: the animal walking in completes the level of the active
// mode. Unlike the farm and cage volumes it opens no level beyond the last one (the horse
// alone may store 6: all five open).

#include "platform/core/component.h"
#include "platform/core/handle.h"

class levecomletee : public engine::Component {
 public:
  /// The level-complete panel.
  engine::ObjectRef _levelcomplete;

  void onTriggerEnter(engine::Collider& other) override;
};
