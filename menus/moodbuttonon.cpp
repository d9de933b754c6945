/*
 * Registers the empty _levelson operation under the name scenes use.
 */
#include "menus/moodbuttonon.h"

#include "platform/core/registry.h"

RC_REGISTER_COMPONENT(moodbuttonon,
                      [](auto& k) { k.operation("_levelson", &moodbuttonon::_levelson); });
