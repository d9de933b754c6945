#pragma once
// A pop-up that fills in its message whenever it is shown.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/text.h"

class PopUp : public engine::Component {
 public:
  /// The panel to show.
  engine::ObjectRef pop_up_panel;
  /// The message for the panel.
  std::string text_to_show;
  /// The text element inside the panel.
  engine::Ref<engine::Text> pop_up_text;

  /// Shows the panel, then writes the message into it; on every enable.
  void onEnable() override;
};
