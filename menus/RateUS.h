#pragma once
// A rate-us button that binds itself to the ad kit's instance at start-up.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/button.h"

class RateUS : public engine::Component {
 public:
  /// The button on this component's own object, taken at start-up.
  engine::Ref<engine::Button> RateUSButton;

  void onStart() override;
};
