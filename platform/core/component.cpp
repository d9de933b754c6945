/*
 * Answers a component's questions about where it lives and hands its requests on: flag changes to
 * Lifecycle, routines and delayed calls to a scene host, kind and field names to the registry. The
 * way to a host or engine runs from owner to scene; where that yields none, hostOf and engine()
 * fall back to the current host, so a component not yet attached can still be served.
 */
#include "platform/core/component.h"

#include <cassert>
#include <optional>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/lifecycle.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_host.h"

namespace engine {

namespace {
// The loop of the scene `c` is in, else the current one (a component not yet in a scene).
SceneHost* hostOf(const Component& c) {
  Scene* s = c.scene();
  SceneHost* host = s ? s->host() : nullptr;
  return host ? host : SceneHost::current();
}
}  // namespace

Component::~Component() = default;

Scene* Component::scene() const {
  return owner_ ? owner_->scene() : nullptr;
}

Engine& Component::engine() const {
  Scene* s = scene();
  Engine* e = s ? s->engine() : nullptr;
  if (!e) {
    SceneHost* host = SceneHost::current();
    e = host ? &host->engine() : nullptr;
  }
  assert(e && "engine() of a component outside any running scene?");
  return *e;
}

void Component::setEnabled(bool enabled) {
  Lifecycle::setEnabled(*this, enabled);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy();
}

const std::string& Component::kindName() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string unknown = "?";
  const ComponentKind* kind = Registry::global().kindOf(*this);
  return kind ? kind->name : unknown;
}

void Component::startRoutine(Routine&& routine) {
  SceneHost* host = hostOf(*this);
  assert(host && "startRoutine on a component outside any running scene?");
  // The second test decides: a disabled component on an active object still starts its routine,
  // while one with no owner or an inactive object is refused.
  if (!isActiveAndEnabled() && !(owner_ && owner_->activeInHierarchy())) {
    // Like a routine on an inactive object: it never starts.
    host->log().error("routine not started: " + kindName() + " on " +
                      (owner_ ? owner_->path() : std::string("no object")) + " is inactive");
    return;
  }
  host->startRoutine(*this, std::move(routine));
}

void Component::stopAllRoutines() {
  if (liveRoutines_ == 0) return;
  if (Scene* s = scene(); s && s->host()) s->host()->stopRoutines(*this);
}

void Component::invoke(std::string operation, float delaySeconds) {
  SceneHost* host = hostOf(*this);
  assert(host && "invoke on a component outside any running scene?");
  host->invoke(*this, std::move(operation), delaySeconds);
}

std::string Component::fieldKey(FieldAddress member) const {
  if (const ComponentKind* kind = Registry::global().kindOf(*this)) {
    // The registry knows the fields, so each is asked whether `member` lies in it. A hit on
    // element 2 of a field keyed "lamps" gives "lamps[2]"; a plain field leaves `element` unset
    // and gives "lamps".
    for (const FieldInfo& field : kind->fields) {
      std::optional<size_t> element;
      if (!field.locate || !field.locate(*this, member, element)) continue;
      if (!element) return field.key;
      return field.key + "[" + std::to_string(*element) + "]";
    }
  }
  assert(!"wired() was given a member that is not a registered field of this component");
  return "(unregistered field)";
}

void Component::reportEmpty(std::string_view field) const {
  if (!reportedEmpty_) reportedEmpty_ = std::make_unique<std::set<std::string, std::less<>>>();
  // std::less<> lets the set compare with the string_view directly, so a repeated report leaves
  // without building the path or the line.
  if (reportedEmpty_->contains(field)) return;
  reportedEmpty_->insert(std::string(field));
  std::string where = owner_ ? owner_->path() : std::string("(no object)");
  std::string line = "empty reference: " + kindName() + "." + std::string(field) + " on " + where +
                     " is not wired";
  if (SceneHost* host = hostOf(*this)) host->log().error(line);
}

void Component::destroy() {
  // Queueing needs both a true result here and a running scene.
  if (!Lifecycle::markForDestroy(*this)) return;
  if (owner_ && owner_->scene() && owner_->scene()->running()) owner_->scene()->queueDestroy(*this);
}

}  // namespace engine
