#pragma once
// The loading screen: a button press loads "VXC AIO Demo" in the background with the switch
// held back, while a bar and a percentage label fill at 0.2 a second of game time. The new
// scene comes in at the first frame at which the load is ready and the bar is full, so never
// sooner than five seconds after the press, however fast the load.

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/time/routine.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace engine {
class SceneLoadOperation;
}

class Async_Loading : public engine::Component {
 public:
  /// Its content is written to the debug log on every frame of loading.
  engine::Ref<engine::Text> m_Text;
  /// The progress bar, 0 to 1.
  engine::Ref<engine::Slider> loadingSlider;
  /// The percentage label.
  engine::Ref<engine::Text> loadingText;

  /// Starts loading; a press while a load is under way is ignored.
  void loadButton();

  /// The label's text for a bar at `value` (0 to 1): "<size=35>40%</size>".
  static std::string labelText(float value);

 private:
  engine::Routine LoadScene();

  // Shared with the running routine, which clears it when it ends in any way (also when the
  // screen is deactivated under it), so that the button works again.
  std::shared_ptr<bool> loading_ = std::make_shared<bool>(false);
  // A load whose routine ended early stays held back; the next press takes it over instead of
  // asking for the scene a second time.
  std::shared_ptr<engine::SceneLoadOperation> load_;
};
