/*
 * Shows a panel and fills in its message, checking each reference by itself, so a missing panel
 * still lets the text be written.
 */
#include "menus/PopUp.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

RC_REGISTER_COMPONENT(PopUp, [](auto& k) {
  k.field("pop_up_panel", &PopUp::pop_up_panel);
  k.field("text_to_show", &PopUp::text_to_show);
  k.field("pop_up_text", &PopUp::pop_up_text);
});

void PopUp::onEnable() {
  if (engine::GameObject* panel = wired(pop_up_panel)) panel->setActive(true);
  if (engine::Text* text = wired(pop_up_text)) text->text = text_to_show;
}
