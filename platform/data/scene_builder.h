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

  // The same a piece at a time, for a scene loaded in the background: `begin`, then `advance`
  // until it returns true, then `finish`. The draft and the checked values must outlive it.
  void begin(std::string name, int buildIndex);
  /// Makes top-level objects with everything below them, then assigns fields, until about
  /// `budget` objects and fields are done; true once all are.
  bool advance(size_t budget);
  /// Objects and fields done so far, and in all.
  size_t done() const { return madeNodes_ + assigned_; }
  size_t total() const { return draft_.nodes.size() + checked_.fields.size(); }
  std::unique_ptr<Scene> finish();

 private:
  std::unique_ptr<GameObject> make(int n);
  void assign(const CheckedField& p);
  Component* madeAt(const Plan& p) const {
    return made_[firstMade_[static_cast<size_t>(p.node)] + static_cast<size_t>(p.component)];
  }
  FieldValue materialize(const Plan& p) const;

  const SceneDraft& draft_;
  const CheckedScene& checked_;
  std::vector<GameObject*> objects_;  // every node's object
  std::vector<Component*> made_;      // every component made, node by node
  std::vector<size_t> firstMade_;     // a node's first entry in made_
  // A build in pieces.
  std::unique_ptr<Scene> scene_;
  std::vector<std::unique_ptr<GameObject>> tops_;
  size_t nextRoot_ = 0, madeNodes_ = 0, assigned_ = 0;
};

}  // namespace draft
}  // namespace engine
