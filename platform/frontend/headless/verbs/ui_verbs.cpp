// Scenario verbs of the interface: pressing buttons the way a player does, and reading texts.
//
//   press _pause                       the one active, interactable button that pauses
//   press /Canvas/PausePanel/Resume    the button at that path
//   expect text /Canvas/Timer "4:05"
//   show /Canvas/LevelComplete         activates a panel, as the game does when a level ends

#include <string>

#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace engine::scenario {
namespace {

// Filters the search by operation, so that a hidden or disabled button with the same listener
// doesn't make the name ambiguous.
bool pressable(const Button& b) {
  return b.interactable && b.isActiveAndEnabled();
}

// Each way to fail has its own message: no object, an object without a button, or a button that
// refused the click. Whether the button can be pressed is left to click(), whose false result
// leads to the reason below.
VerbResult pressByPath(Runner& r, const std::string& path) {
  GameObject* object = r.findObject(path);
  if (!object) return VerbResult::fail("a button at " + path + ", found no such object");
  Button* button = object->getComponent<Button>();
  if (!button) return VerbResult::fail("a button at " + path + ", found an object without one");
  if (!button->click()) {
    // Gives the first reason that applies, so a button that is both not interactable and disabled
    // is reported as "not interactable". The inactive object is what remains once the button's own
    // two flags are ruled out.
    std::string why = !button->interactable ? "not interactable"
                      : !button->enabled()  ? "disabled"
                                            : "on an inactive object";
    return VerbResult::fail("a pressable button at " + path + ", found it " + why);
  }
  return VerbResult::ok();
}

// Collects the matches from the whole scene before clicking, so an ambiguous operation presses
// nothing. The paths are gathered along the way so that the failure can list what to choose from.
VerbResult pressByOperation(Runner& r, const std::string& operation) {
  std::vector<Button*> matches;
  std::string paths;
  for (Component* c : r.engine().scene().components()) {
    // The scene lists components of every kind; the cast gives null for those that aren't buttons.
    auto* b = dynamic_cast<Button*>(c);
    if (!b || !pressable(*b) || !b->names(operation)) continue;
    matches.push_back(b);
    paths += (paths.empty() ? "" : ", ") + b->gameObject().path();
  }
  if (matches.empty())
    return VerbResult::fail("an active, interactable button that calls " + operation +
                            ", found none");
  if (matches.size() > 1)
    return VerbResult::fail("one active, interactable button that calls " + operation +
                            ", found several: " + paths + "; press one by its path");
  matches.front()->click();
  return VerbResult::ok();
}

RC_SCENARIO_VERB({
    .name = "press",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "press OPERATION | press PATH",
    .help = "clicks the one active, interactable button whose listener names OPERATION (an error "
            "if none or several), or the button at PATH",
    .check = {},
    .run =
        [](Runner& r, std::span<const std::string> a) {
          // A leading slash decides: "/Canvas/PausePanel/Resume" is looked up as a path, "_pause"
          // is searched for as an operation.
          return a[0].starts_with('/') ? pressByPath(r, a[0]) : pressByOperation(r, a[0]);
        },
});

RC_SCENARIO_VERB({
    .name = "show",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "show PATH",
    .help = "activates the object at PATH (a panel), as the game's triggers do",
    .check =
        [](std::span<const std::string> a) {
          // Only the form of the path is tested here. Whether the object exists is found out when
          // the step runs, since the game may create or destroy it before then.
          return a[0].starts_with('/') ? std::string() : "an object path starts with '/'";
        },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          GameObject* object = r.findObject(a[0]);
          if (!object) return VerbResult::fail("an object at " + a[0] + ", found none");
          object->setActive(true);
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "expect text",
    .minArgs = 2,
    .maxArgs = 2,
    .usage = "expect text PATH \"TEXT\"",
    .help = "the text shown by the text element at PATH",
    .check =
        [](std::span<const std::string> a) {
          // A "#Text" suffix passes this test too; the run function cuts it off before the lookup.
          return a[0].starts_with('/') ? std::string() : "an object path starts with '/'";
        },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          // "/Canvas/Timer" and "/Canvas/Timer#Text" both name the object's text.
          GameObject* object = r.findObject(a[0].substr(0, a[0].find('#')));
          if (!object)
            return VerbResult::fail("text \"" + a[1] + "\" at " + a[0] + ", found no such object");
          Text* text = object->getComponent<Text>();
          if (!text)
            return VerbResult::fail("text \"" + a[1] + "\" at " + a[0] +
                                    ", found an object without a Text");
          // The whole string has to be equal, case and spaces included: "4:05" doesn't match
          // "04:05".
          if (text->text != a[1])
            return VerbResult::fail("text \"" + a[1] + "\" at " + a[0] + ", found \"" + text->text +
                                    "\"");
          return VerbResult::ok();
        },
});

}  // namespace
}  // namespace engine::scenario
