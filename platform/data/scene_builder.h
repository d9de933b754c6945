#pragma once
// Makes the scene of a checked draft: its objects in file order, depth first, each with its
// components, then every checked value assigned to its field (references now point at the
// objects and components just made). Nothing here can fail: the checker has seen it all.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/data/scene_checker.h"
#include "platform/data/scene_draft.h"

namespace engine {

struct FieldValue;

namespace draft {

class SceneBuilder {
 public:
  SceneBuilder(const SceneDraft& draft, const CheckedScene& checked)
      : draft_(draft), checked_(checked) {}

  std::unique_ptr<Scene> build(std::string name, int buildIndex);

 private:
  std::unique_ptr<GameObject> make(int n);
  Component* madeAt(const Plan& p) const {
    return made_[firstMade_[static_cast<size_t>(p.node)] + static_cast<size_t>(p.component)];
  }
  FieldValue materialize(const Plan& p) const;

  const SceneDraft& draft_;
  const CheckedScene& checked_;
  std::vector<GameObject*> objects_;  // every node's object
  std::vector<Component*> made_;      // every component made, node by node
  std::vector<size_t> firstMade_;     // a node's first entry in made_
};

}  // namespace draft
}  // namespace engine
