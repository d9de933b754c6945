/*
 * Carries out the settings screen's operations and shows the result. An operation edits
 * PlayerPreferences, which stores and saves the values, and then calls refresh() to rewrite the
 * labels and sliders from there; the screen keeps no copy of its own. Rebinding takes two stages:
 * the screen only records which action waits for a key or button, and shows a prompt until that
 * request is gone.
 */
#include "platform/preferences/settings_screen.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/preferences/player_preferences.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace engine {

namespace {

// The pointer leads into `p` and lasts only as long as it does; an unknown name gives null.
float* volumeOf(Preferences& p, const std::string& which) {
  if (which == "master") return &p.master;
  if (which == "effects") return &p.effects;
  if (which == "music") return &p.music;
  return nullptr;
}

std::string percent(float v) {
  // Rounds to the nearest whole percent, so 0.456 from a hand-edited file shows as "46 %".
  return std::to_string(static_cast<int>(std::lround(v * 100))) + " %";
}

std::string keysText(const Binding& b) {
  // For {"W", "Up"} the label reads "W / Up".
  if (b.keys.empty()) return "none";
  std::string out;
  for (const std::string& k : b.keys)
    out += (out.empty() ? "" : " / ") + k;
  return out;
}

}  // namespace

void SettingsScreen::stepVolume(const std::string& which, float by) {
  PlayerPreferences& prefs = engine().system<PlayerPreferences>();
  {
    // Tries the name on a copy first, so the edit below can use volumeOf's pointer without a null
    // check.
    Preferences probe = prefs.get();
    if (!volumeOf(probe, which)) {
      engine().log().error("SettingsScreen: no volume \"" + which +
                           "\" (volumes: master, effects, music)");
      return;
    }
  }
  // Only the sign of `by` counts. A value between steps snaps to the nearest one first: with steps
  // of 0.1, 0.47 rounds to 5 steps, so up gives 0.6 and down 0.4. At either end the clamp leaves
  // the value as it was, and change() then writes nothing.
  prefs.change([&](Preferences& p) {
    float* v = volumeOf(p, which);
    // Whole steps, so that ten presses go from full to silent exactly.
    float steps = std::round(*v / kVolumeStep) + (by > 0 ? 1.0f : -1.0f);
    *v = std::clamp(steps * kVolumeStep, 0.0f, 1.0f);
  });
  refresh();
}

void SettingsScreen::volumeDown(std::string which) {
  stepVolume(which, -kVolumeStep);
}

void SettingsScreen::volumeUp(std::string which) {
  stepVolume(which, kVolumeStep);
}

void SettingsScreen::toggleFullscreen() {
  engine().system<PlayerPreferences>().change([](Preferences& p) { p.fullscreen = !p.fullscreen; });
  refresh();
}

void SettingsScreen::toggleVsync() {
  engine().system<PlayerPreferences>().change([](Preferences& p) { p.vsync = !p.vsync; });
  refresh();
}

void SettingsScreen::waitForBinding(const std::string& id, bool gamepad) {
  std::optional<Action> action = actionFromId(id);
  if (!action) {
    engine().log().error("SettingsScreen: no action \"" + id + "\"");
    return;
  }
  PlayerPreferences& prefs = engine().system<PlayerPreferences>();
  const auto& waiting = prefs.waiting();
  // Both the action and the device must match to cancel. Asking for a button while the same action
  // waits for a key switches the request to the button instead.
  if (waiting && waiting->action == *action && waiting->gamepad == gamepad)
    prefs.waitFor(std::nullopt);  // pressed again: keep the binding as it is
  else
    prefs.waitFor(PlayerPreferences::Waiting{*action, gamepad});
  refresh();
}

void SettingsScreen::bindKey(std::string action) {
  waitForBinding(action, false);
}

void SettingsScreen::bindButton(std::string action) {
  waitForBinding(action, true);
}

void SettingsScreen::resetDefaults() {
  PlayerPreferences& prefs = engine().system<PlayerPreferences>();
  // A request left pending would let the next key press alter the bindings just reset.
  prefs.waitFor(std::nullopt);
  prefs.change([](Preferences& p) { p = Preferences{}; });
  refresh();
}

void SettingsScreen::open() {
  gameObject().setActive(true);
}

void SettingsScreen::close() {
  gameObject().setActive(false);
}

void SettingsScreen::onDisable() {
  // The request lives in PlayerPreferences and would outlast the screen, catching a key pressed
  // later during play. Unlike the operations, this accepts that the system may not be there.
  if (auto* prefs = engine().findSystem<PlayerPreferences>()) prefs->waitFor(std::nullopt);
}

void SettingsScreen::setText(const char* path, const std::string& text) {
  // A missing object or Text is passed over, so a layout may leave out any of these labels.
  if (GameObject* o = gameObject().find(path))
    if (auto* t = o->getComponent<Text>()) t->text = text;
}

void SettingsScreen::refresh() {
  const PlayerPreferences& prefs = engine().system<PlayerPreferences>();
  const Preferences& p = prefs.get();
  struct Row {
    const char* name;
    float value;
  };
  for (Row row : {Row{"Master", p.master}, Row{"Effects", p.effects}, Row{"Music", p.music}}) {
    GameObject* o = gameObject().find(row.name);
    // A layout without this volume's row is fine; the other rows are still filled.
    if (!o) continue;
    if (GameObject* bar = o->find("Bar"))
      if (auto* s = bar->getComponent<Slider>()) s->setValue(row.value);
    if (GameObject* value = o->find("Value"))
      if (auto* t = value->getComponent<Text>()) t->text = percent(row.value);
  }
  setText("Fullscreen/Label", std::string("Fullscreen: ") + (p.fullscreen ? "on" : "off"));
  setText("Vsync/Label", std::string("Vsync: ") + (p.vsync ? "on" : "off"));
  const auto& waiting = prefs.waiting();
  for (const ActionName& a : kActionNames) {
    // The ids double as object names in the layout, as in "Bindings/turnLeft/Keys/Label", so
    // renaming one breaks this lookup as well as stored settings files.
    std::string row = "Bindings/" + std::string(a.id);
    const Binding& b = p.binding(a.action);
    // There is a single request at a time, so at most one label on the screen shows a prompt.
    bool waitsKey = waiting && waiting->action == a.action && !waiting->gamepad;
    bool waitsPad = waiting && waiting->action == a.action && waiting->gamepad;
    setText((row + "/Keys/Label").c_str(), waitsKey ? "press a key..." : keysText(b));
    setText((row + "/Pad/Label").c_str(),
            waitsPad ? "press a button..." : (b.button.empty() ? "none" : b.button));
  }
}

// Volumes and actions reach these operations as plain strings, which is why stepVolume and
// waitForBinding check the names at run time and log the ones they don't know.
void SettingsScreen::declare(KindBuilder<SettingsScreen>& k) {
  k.operation("volumeDown", &SettingsScreen::volumeDown);
  k.operation("volumeUp", &SettingsScreen::volumeUp);
  k.operation("toggleFullscreen", &SettingsScreen::toggleFullscreen);
  k.operation("toggleVsync", &SettingsScreen::toggleVsync);
  k.operation("bindKey", &SettingsScreen::bindKey);
  k.operation("bindButton", &SettingsScreen::bindButton);
  k.operation("resetDefaults", &SettingsScreen::resetDefaults);
  k.operation("open", &SettingsScreen::open);
  k.operation("close", &SettingsScreen::close);
}

RC_REGISTER_COMPONENT(SettingsScreen, &SettingsScreen::declare);

}  // namespace engine
