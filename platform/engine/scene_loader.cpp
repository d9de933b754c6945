/*
 * Exposes the engine's two `loadScene` overloads as operations bound by name; neither loads at
 * once, and a build index without a scene only logs an error.
 */
#include "platform/engine/scene_loader.h"

#include "platform/core/registry.h"
#include "platform/engine/engine.h"

namespace engine {

RC_REGISTER_COMPONENT(SceneLoader, [](auto& k) {
  k.operation("LoadScene", &SceneLoader::LoadScene);
  k.operation("LoadBuildIndex", &SceneLoader::LoadBuildIndex);
});

void SceneLoader::LoadScene(std::string name) {
  engine().loadScene(name);
}

void SceneLoader::LoadBuildIndex(int32_t buildIndex) {
  engine().loadScene(buildIndex);
}

}  // namespace engine
