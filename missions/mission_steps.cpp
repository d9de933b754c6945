/*
 * Carries out small mission steps on objects wired into a calling script. Each step resolves its
 * references through that script's wired() and does nothing further with one that comes back null;
 * an object that is found but lacks a needed child or component is logged through reportProblem.
 * No state is kept here between calls. enterLevel turns the level into a child index, so it relies
 * on the 1 to 5 range that storedLevel checks.
 */
#include "missions/mission_steps.h"

#include <string>

#include "characters/Human_Controller1.h"
#include "missions/TypingText.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "progress/TimeCounter.h"
#include "triggers/ArrowTarget.h"
#include "triggers/playerscript.h"

namespace missions {

void reportProblem(const engine::Component& by, std::string_view problem) {
  by.engine().log().error(by.kindName() + " on " + by.gameObject().path() + ": " +
                          std::string(problem));
}

// A stored 3 is returned as it is; 0 or 6 is logged and gives nullopt, so callers must test the
// result before using it.
std::optional<int32_t> storedLevel(const engine::Component& by, std::string_view levelKey) {
  const int32_t level = by.engine().settings().getInt(levelKey);
  if (level >= 1 && level <= kLevelCount) return level;
  reportProblem(by, "stored level \"" + std::string(levelKey) + "\" is " + std::to_string(level) +
                        ", not 1 to " + std::to_string(kLevelCount) + "; no level is set up");
  return std::nullopt;
}

// The group is activated before its start point is looked up, so a false result can still leave
// the group active. Other groups are not touched.
bool enterLevel(const engine::Component& by, const engine::ObjectRef& levels,
                const engine::ObjectRef& player, int32_t level) {
  engine::GameObject* groups = by.wired(levels);
  if (!groups) return false;
  // Levels count from 1 and children from 0, so level 3 picks child 2. A level below 1 would wrap
  // to a huge index in the cast.
  engine::GameObject* group = groups->child(static_cast<size_t>(level - 1));
  if (!group) {
    reportProblem(by, "_levels " + groups->path() + " has no group for level " +
                          std::to_string(level) + " (child " + std::to_string(level - 1) + ")");
    return false;
  }
  group->setActive(true);
  engine::GameObject* start = group->child(0);
  if (!start) {
    reportProblem(by, "level group " + group->path() + " has no start point (child 0)");
    return false;
  }
  // An unresolved player only skips the placement; the result is still true, because the level
  // itself is set up.
  if (engine::GameObject* truck = by.wired(player)) {
    truck->setPosition(start->position());
    truck->setRotation(start->rotation());
  }
  return true;
}

void pointArrow(const engine::Component& by, const engine::Ref<ArrowTarget>& arrow,
                const std::vector<engine::ObjectRef>& targets, size_t index) {
  ArrowTarget* a = by.wired(arrow);
  if (!a) return;
  // The bounds test has to come first, since the element is read only when the index is valid. On
  // failure the arrow keeps its earlier target.
  if (index >= targets.size() || !targets[index]) {
    reportProblem(by, "_assighntargets has no element " + std::to_string(index) +
                          " for the arrow to point at");
    return;
  }
  a->_target = targets[index];
}

// This switches off the arrow's whole object, and pointArrow does not switch it back on.
void hideArrow(const engine::Component& by, const engine::Ref<ArrowTarget>& arrow) {
  if (ArrowTarget* a = by.wired(arrow)) a->gameObject().setActive(false);
}

// Only the target changes here; making the camera's object active is left to showFollowCamera.
void followTarget(const engine::Component& by, const engine::Ref<engine::FollowCamera>& camera,
                  const engine::ObjectRef& target) {
  if (engine::FollowCamera* c = by.wired(camera)) c->target = target;
}

void showFollowCamera(const engine::Component& by,
                      const engine::Ref<engine::FollowCamera>& camera) {
  if (engine::FollowCamera* c = by.wired(camera)) c->gameObject().setActive(true);
}

namespace {

// The component T on the wired object (or its child 0), or nullptr after one line naming the
// field and what is missing.
template <class T>
T* partOf(const engine::Component& by, const engine::ObjectRef& object, std::string_view what,
          bool onChild0 = false) {
  engine::GameObject* o = by.wired(object);
  if (!o) return nullptr;
  // A missing child 0 gives a null holder, which ends in the same error line as a missing
  // component.
  engine::GameObject* holder = onChild0 ? o->child(0) : o;
  if (T* found = holder ? holder->getComponent<T>() : nullptr) return found;
  // The field's name is found from the reference's address, so callers must pass the script's own
  // field and not a copy. That is why these helpers take their references by const reference.
  reportProblem(by, by.fieldKey(&object) + " " + o->path() + " has no " + std::string(what));
  return nullptr;
}

}  // namespace

void setKinematic(const engine::Component& by, const engine::ObjectRef& object, bool kinematic) {
  if (auto* body = partOf<engine::RigidBody>(by, object, "RigidBody"))
    body->setKinematic(kinematic);
}

void setTruckScriptEnabled(const engine::Component& by, const engine::ObjectRef& truck,
                           bool enabled) {
  if (auto* script = partOf<playerscript>(by, truck, "playerscript")) script->setEnabled(enabled);
}

void enableWalker(const engine::Component& by, const engine::ObjectRef& animal) {
  if (auto* walker = partOf<Human_Controller1>(by, animal, "Human_Controller1"))
    walker->setEnabled(true);
}

void enableChildCollider(const engine::Component& by, const engine::ObjectRef& animal) {
  if (auto* mesh = partOf<engine::MeshCollider>(by, animal, "MeshCollider on child 0", true))
    mesh->setEnabled(true);
}

// Walks down one child per index. For {1, 0} the holder becomes child 1, then that child's child
// 0, and the error text grows to "child 0 of child 1". An empty path would look on the animal
// itself.
void enableColliderAt(const engine::Component& by, const engine::ObjectRef& animal,
                      std::span<const size_t> childPath) {
  engine::GameObject* o = by.wired(animal);
  if (!o) return;
  std::string where;
  engine::GameObject* holder = o;
  for (size_t index : childPath) {
    where = "child " + std::to_string(index) + (where.empty() ? "" : " of " + where);
    // Once a child is missing the holder stays null, but the loop runs on so that the error names
    // the full path.
    holder = holder ? holder->child(index) : nullptr;
  }
  if (auto* mesh = holder ? holder->getComponent<engine::MeshCollider>() : nullptr) {
    mesh->setEnabled(true);
    return;
  }
  reportProblem(by, by.fieldKey(&animal) + " " + o->path() + " has no MeshCollider at " + where);
}

void detach(const engine::Component& by, const engine::ObjectRef& animal) {
  if (engine::GameObject* o = by.wired(animal)) o->setParent(nullptr);
}

void showText(const engine::Component& by, const engine::Ref<TypingText>& bar,
              std::string_view text) {
  if (TypingText* t = by.wired(bar)) t->ShowDlgBar(std::string(text));
}

void writeTimeLimit(const engine::Component& by, const engine::Ref<TimeCounter>& countdown,
                    float minutes, std::optional<float> seconds) {
  TimeCounter* t = by.wired(countdown);
  if (!t) return;
  t->Minutes = minutes;
  // A given 0 overwrites the countdown's seconds, while nullopt keeps what is there.
  if (seconds) t->Seconds = *seconds;
}

void writeTimeLimit(const engine::Component& by, const engine::Ref<TimeCounter>& countdown,
                    const LevelBrief& level) {
  writeTimeLimit(by, countdown, level.minutes, level.seconds);
}

// Nothing is cached, so a change to the wired reference takes effect on the next call.
Human_Controller1* actionWalker(const engine::Component& by, const engine::ObjectRef& anim) {
  return partOf<Human_Controller1>(by, anim, "Human_Controller1");
}

void walkerAction(const engine::Component& by, const engine::ObjectRef& anim,
                  void (Human_Controller1::*action)()) {
  // The parentheses around walker->*action are required, because a call binds tighter than ->*.
  if (Human_Controller1* walker = actionWalker(by, anim)) (walker->*action)();
}

}  // namespace missions
