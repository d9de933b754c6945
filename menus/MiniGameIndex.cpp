/*
 * Lets a button load build index 0; reordering the build's scenes changes where it leads.
 */
#include "menus/MiniGameIndex.h"

#include "platform/core/registry.h"
#include "platform/engine/engine.h"

RC_REGISTER_COMPONENT(MiniGameIndex,
                      [](auto& k) { k.operation("LoadScene", &MiniGameIndex::LoadScene); });

void MiniGameIndex::LoadScene() {
  engine().loadScene(0);
}
