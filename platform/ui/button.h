#pragma once
// A pressable control. Its listeners are the operation calls the scene binds in `onClick`
// and any that code adds; a press calls them all, in order, scene ones first.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace engine {

class Button : public Component {
 public:
  /// Calls bound in scene data, run on every press.
  std::vector<Call> onClick;
  /// A button that is not interactable ignores presses (and is drawn greyed out).
  bool interactable = true;

  /// Adds a code listener; `operation` names what it does (scenarios press buttons by that
  /// name). Returns an id for `removeListener`.
  int addListener(std::string operation, std::function<void()> action);
  /// Adds a call of a registered operation, as if the scene had bound it.
  int addListener(Call call);
  void removeListener(int id);
  void removeAllListeners();

  /// The player presses the button: when it is interactable, enabled and on an active object,
  /// runs every listener and returns true; otherwise does nothing and returns false.
  bool click();

  /// The operations this button's listeners name, scene-bound ones first.
  std::vector<std::string> operations() const;
  /// Whether any listener names `operation`.
  bool names(std::string_view operation) const;

 private:
  struct Listener {
    int id;
    std::string operation;
    std::function<void()> action;  // empty when `call` is used
    Call call;
  };
  std::vector<Listener> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
