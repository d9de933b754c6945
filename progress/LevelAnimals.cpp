/*
 * Makes the holder's ordered animal list wirable from scene data.
 */
#include "progress/LevelAnimals.h"

#include "platform/core/registry.h"

RC_REGISTER_COMPONENT(LevelAnimals, [](auto& k) { k.field("_Animals", &LevelAnimals::Animals); });
