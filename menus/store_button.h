#pragma once
// What the rate-us and more-games buttons share: at start-up each binds a click listener to
// the ad kit's registered instance of that moment. A button whose instance is gone when it is
// pressed (none was registered at start-up, or its scene has been unloaded since) looks the
// instance up again at the press; with none then either, the press is an error line and
// opens nothing.

#include "analytics/TolvaneAds.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/button.h"

namespace store_button {

/// Takes the Button of `owner`'s object into `button` and adds a listener named `operation`
/// that calls `open` on the instance. An object without a Button is an error line.
void bind(engine::Component& owner, engine::Ref<engine::Button>& button, const char* operation,
          void (TolvaneAds::*open)());

}  // namespace store_button
