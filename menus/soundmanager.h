#pragma once
// The click of the menus' buttons: buttons call `btnclicksound` beside their own work.

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

class soundmanager : public engine::Component {
 public:
  /// The source that plays the click; keep it on an object that stays active while screens
  /// change, so that a click that hides its own screen is still heard.
  engine::Ref<engine::AudioSource> _audiosource;
  /// The click.
  engine::AudioClip _btnsound;

  /// Makes the click the source's clip and plays it once on top: quick presses overlap.
  void btnclicksound();

 private:
  bool reportedNoClip_ = false;
};
