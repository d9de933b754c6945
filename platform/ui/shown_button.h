#pragma once
// Finding the button a player could press for an operation: keys and events that stand for
// a button on screen (Esc for pause or resume, losing the window's focus for pause) press
// the one that is shown, exactly as a click would, and do nothing when none is.

#include <string_view>

namespace engine {

class Button;
class Scene;

/// The first button, in scene order, that is on an active object, enabled, interactable and
/// has a listener naming `operation`; nullptr when none is shown.
Button* shownButton(const Scene& scene, std::string_view operation);

}  // namespace engine
