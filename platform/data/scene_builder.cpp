/*
 * Turns a checked draft into a live scene in two passes: first the objects and components, tree by
 * tree from the draft's roots, then the field values. The first pass records raw pointers by node
 * index and the second resolves references through them, so the passes can't be swapped or mixed.
 * Ownership of the trees stays with tops_ until finish hands them to the scene. begin resets the
 * whole state, and advance can stop between trees or between fields.
 */
#include "platform/data/scene_builder.h"

#include <cassert>
#include <cstdint>
#include <optional>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace engine::draft {

std::unique_ptr<Scene> SceneBuilder::build(std::string name, int buildIndex) {
  begin(std::move(name), buildIndex);
  while (!advance(SIZE_MAX)) {
  }
  return finish();
}

void SceneBuilder::begin(std::string name, int buildIndex) {
  scene_ = std::make_unique<Scene>(std::move(name), buildIndex);
  objects_.assign(draft_.nodes.size(), nullptr);
  made_.clear();
  made_.reserve(draft_.comps.size());
  firstMade_.assign(draft_.nodes.size(), 0);
  tops_.clear();
  nextRoot_ = madeNodes_ = assigned_ = 0;
}

bool SceneBuilder::advance(size_t budget) {
  // The sum saturates: with 10 done, a budget of SIZE_MAX gives SIZE_MAX rather than wrapping
  // round to 9. One make call builds a whole tree, so a budget of 1 still makes all 50 objects of
  // a 50-object root.
  const size_t until = budget > SIZE_MAX - done() ? SIZE_MAX : done() + budget;
  // Fields are assigned only once every object is made: a reference may name any of them.
  while (nextRoot_ < draft_.roots.size() && done() < until) {
    tops_.push_back(make(draft_.roots[static_cast<size_t>(nextRoot_++)]));
  }
  if (nextRoot_ < draft_.roots.size()) return false;
  while (assigned_ < checked_.fields.size() && done() < until)
    assign(checked_.fields[assigned_++]);
  return assigned_ == checked_.fields.size();
}

std::unique_ptr<Scene> SceneBuilder::finish() {
  assert(scene_ && nextRoot_ == draft_.roots.size() && assigned_ == checked_.fields.size() &&
         "a scene is finished only once it is all built");
  for (auto& t : tops_)
    scene_->adoptRoot(std::move(t));
  tops_.clear();
  return std::move(scene_);
}

void SceneBuilder::assign(const CheckedField& p) {
  Component& c = *made_[firstMade_[static_cast<size_t>(p.node)] + static_cast<size_t>(p.comp)];
  // Plain values, and assets whose field has a loader, go straight from the plan's source;
  // materialize asserts on a plain value, so this test must keep catching them.
  if (p.value.kind == Plan::Kind::Value || (p.value.kind == Plan::Kind::Asset && p.field->load))
    p.field->load(c, *p.value.source);
  else
    p.field->assign(c, materialize(p.value));
}

std::unique_ptr<GameObject> SceneBuilder::make(int n) {
  const Node& node = draft_.nodes[static_cast<size_t>(n)];
  auto object = std::make_unique<GameObject>(
      ObjectDef{.name = std::string(node.name),
                .tag = std::string(node.tag),
                .active = node.active,
                .position = node.position,
                .rotation = node.rotation == Vec3{} ? Quat{} : Quat::fromEuler(node.rotation)});
  objects_[static_cast<size_t>(n)] = object.get();
  ++madeNodes_;
  // Components go into made_ before any child is made, so a node's entries are contiguous. If the
  // first root has 2 components, its first child starts at entry 2, and that child's component 1
  // is made_[3].
  firstMade_[static_cast<size_t>(n)] = made_.size();
  object->reserveComponents(static_cast<size_t>(node.compCount));
  for (const CompDef& c : draft_.componentsOf(n)) {
    std::unique_ptr<Component> made = c.kind->create();
    made->setEnabled(c.enabled);
    made_.push_back(made.get());
    object->attachComponent(std::move(made));
  }
  for (int child : draft_.childrenOf(n))
    object->adoptChild(make(child));
  return object;
}

FieldValue SceneBuilder::materialize(const Plan& p) const {
  FieldValue v;
  switch (p.kind) {
    case Plan::Kind::None:
      break;
    case Plan::Kind::Value:
      assert(false && "plain values load straight into their field");
      break;
    case Plan::Kind::Object:
      v.value = ObjectRef(objects_[static_cast<size_t>(p.node)]);
      break;
    case Plan::Kind::Component:
      v.value = Ref<Component>(madeAt(p));
      break;
    case Plan::Kind::Asset:
      v.value = AssetValue{p.asset, std::string(p.text)};
      break;
    // A negative argument index means the call has no argument, which stays distinct from an empty
    // text.
    case Plan::Kind::Call:
      v.value =
          Call{Ref<Component>(madeAt(p)), std::string(p.text),
               p.argument >= 0
                   ? std::optional<std::string>(checked_.arguments[static_cast<size_t>(p.argument)])
                   : std::nullopt};
      break;
    case Plan::Kind::Array: {
      FieldArray items;
      items.reserve(p.items.size());
      for (const Plan& e : p.items)
        items.push_back(materialize(e));
      v.value = std::move(items);
      break;
    }
  }
  return v;
}

}  // namespace engine::draft
