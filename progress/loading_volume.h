#pragma once
// What the numbered-level manager knows of the loading volume: an animal held as the volume's
// child is in the truck. The volume's behaviour (it takes animals in and moves the level's
// counters on) lives with the other trigger volumes, which build on progress, not the reverse.

#include "platform/core/component.h"

class LoadingVolume : public engine::Component {};
