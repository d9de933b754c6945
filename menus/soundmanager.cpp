/*
 * Plays the menu click through a wired source, after checking that a clip is set.
 */
#include "menus/soundmanager.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"

RC_REGISTER_COMPONENT(soundmanager, [](auto& k) {
  k.field("_audiosource", &soundmanager::_audiosource);
  k.field("_btnsound", &soundmanager::_btnsound);
  k.operation("btnclicksound", &soundmanager::btnclicksound);
});

void soundmanager::btnclicksound() {
  // The flag keeps this to one line per component, however many presses follow.
  if (_btnsound.empty() && !reportedNoClip_) {
    reportedNoClip_ = true;
    engine().log().error(gameObject().path() + "#soundmanager field _btnsound: no clip is set");
  }
  engine::AudioSource* source = wired(_audiosource);
  if (!source) return;
  source->setClip(_btnsound);
  source->playOneShot(_btnsound);
}
