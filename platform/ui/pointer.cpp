/*
 * Turns pointer events into button clicks and joystick drags. Going down searches the interface
 * for a target and remembers it under the pointer's id; later moves and the release act on that
 * remembered target, not on whatever lies beneath. Targets are held as Ref handles and tested at
 * each use, since a control can be destroyed while it is pressed.
 */
#include "platform/ui/pointer.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui_frame.h"

namespace engine {

namespace {

bool contains(const Rect& r, float x, float y) {
  // The right and bottom edges are excluded, so two touching rectangles never both contain a
  // point.
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

}  // namespace

UiPointers::Target UiPointers::targetAt(float x, float y) const {
  std::vector<UiItem> items = buildUiFrame(engine_.scene(), screen_);
  // Search from the back of the list, where the top-most items are. The first hit ends the search
  // even when no control is found above it.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->kind == UiItemKind::Text || !contains(it->rect, x, y)) continue;
    Target target{.any = true};
    // A disabled control is passed over and the climb goes on to its parents. A button that is not
    // interactable still takes the pointer; click() is what refuses it.
    for (const GameObject* o = it->object; o; o = o->parent()) {
      if (auto* b = o->getComponent<Button>(); b && b->enabled()) {
        target.button.reset(b);
        break;
      }
      if (auto* j = o->getComponent<Joystick>(); j && j->enabled()) {
        target.joystick.reset(j);
        break;
      }
    }
    return target;
  }
  return {};
}

UiPointers::Held* UiPointers::held(long long pointer) {
  auto it = std::find_if(held_.begin(), held_.end(),
                         [pointer](const Held& h) { return h.pointer == pointer; });
  return it == held_.end() ? nullptr : &*it;
}

bool UiPointers::down(long long pointer, float x, float y) {
  if (held(pointer)) up(pointer, x, y);  // a lost release: never keep two of one pointer
  Target target = targetAt(x, y);
  if (!target.any) return false;
  if (Joystick* stick = target.joystick.get()) {
    if (auto rect = screenRect(stick->gameObject(), screen_)) stick->grab(x, y, *rect);
  }
  held_.push_back({pointer, std::move(target)});
  return true;
}

void UiPointers::move(long long pointer, float x, float y) {
  if (pointer == kMouse) {
    Target over = targetAt(x, y);
    hovered_ = over.button;
  }
  Held* h = held(pointer);
  if (!h) return;
  if (Joystick* stick = h->target.joystick.get())
    if (auto rect = screenRect(stick->gameObject(), screen_)) stick->drag(x, y, *rect);
}

void UiPointers::up(long long pointer, float x, float y) {
  Held* h = held(pointer);
  if (!h) return;
  // Take the target out and drop the entry before calling the control: a click may run code that
  // changes held_, which would leave h dangling.
  Target was = std::move(h->target);
  std::erase_if(held_, [pointer](const Held& e) { return e.pointer == pointer; });
  if (Joystick* stick = was.joystick.get()) stick->release();
  if (Button* button = was.button.get()) {
    Target now = targetAt(x, y);
    if (now.button.get() == button) button->click();
  }
}

void UiPointers::cancelAll() {
  // Empty the list before releasing, so the sticks are let go with no pointer still recorded as
  // held.
  std::vector<Held> was = std::move(held_);
  held_.clear();
  for (Held& h : was)
    if (Joystick* stick = h.target.joystick.get()) stick->release();
  hovered_.reset();
}

bool UiPointers::hovers(const Button& button) const {
  return hovered_.get() == &button;
}

bool UiPointers::presses(const Button& button) const {
  return std::any_of(held_.begin(), held_.end(),
                     [&button](const Held& h) { return h.target.button.get() == &button; });
}

}  // namespace engine
