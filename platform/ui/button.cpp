/*
 * Runs a button press and keeps the listeners that code adds beside the calls bound in scene data.
 * Both kinds of added listener share one list and one id counter, so ids are unique within a
 * button and removal needs only the id. A press first passes the state checks, then tells the
 * watcher, then runs the bound calls, then the added listeners.
 */
#include "platform/ui/button.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/ui/button_presses.h"

namespace engine {

RC_REGISTER_COMPONENT(Button, [](auto& k) {
  k.field("onClick", &Button::onClick);
  k.field("interactable", &Button::interactable);
});

int Button::addListener(std::string operation, std::function<void()> action) {
  int id = nextId_++;
  listeners_.push_back({id, std::move(operation), std::move(action), {}});
  return id;
}

int Button::addListener(Call call) {
  int id = nextId_++;
  // Copy the name out first: the next line moves the call away, and operations() and names() read
  // the listener's own copy.
  std::string operation = call.operation;
  listeners_.push_back({id, std::move(operation), {}, std::move(call)});
  return id;
}

void Button::removeListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Button::removeAllListeners() {
  listeners_.clear();
}

bool Button::click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  if (auto* presses = engine().findSystem<ButtonPresses>(); presses && presses->watcher)
    presses->watcher(*this);
  Log& log = engine().log();
  // A listener may change this button (rebind it, destroy it): run over a copy, and stop
  // when the button itself is gone.
  std::vector<Call> bound = onClick;
  // Because of the copy, a listener removed during this press still runs in it, and one added
  // waits for the next.
  std::vector<Listener> added = listeners_;
  std::weak_ptr<char> alive = lifetime().watch();
  for (const Call& call : bound)
    call.invoke(log);
  for (const Listener& l : added) {
    if (alive.expired()) break;
    // An empty action marks a listener that was added as a Call.
    if (l.action)
      l.action();
    else
      l.call.invoke(log);
  }
  return true;
}

std::vector<std::string> Button::operations() const {
  std::vector<std::string> out;
  for (const Call& c : onClick)
    out.push_back(c.operation);
  for (const Listener& l : listeners_)
    out.push_back(l.operation);
  return out;
}

bool Button::names(std::string_view operation) const {
  return std::ranges::any_of(onClick, [&](const Call& c) { return c.operation == operation; }) ||
         std::ranges::any_of(listeners_,
                             [&](const Listener& l) { return l.operation == operation; });
}

}  // namespace engine
