/*
 * Turns settings into JSON text and back, edits the key and button bindings, and works out where
 * the settings file belongs. The action table ties writing and reading together: its ids are the
 * names written under "bindings" and the only ones accepted there. Reading starts from the
 * defaults and lays the fields it finds over them, and one bad field discards the whole result.
 */
#include "platform/preferences/preferences.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace engine {

std::optional<Action> actionFromId(std::string_view id) {
  for (const ActionName& a : kActionNames)
    if (a.id == id) return a.action;
  return std::nullopt;
}

std::string_view actionId(Action action) {
  // Indexes by enum value, so the table must list the actions in enum order: Run is 4 and finds
  // "run".
  return kActionNames[static_cast<size_t>(action)].id;
}

std::array<Binding, kActionCount> Preferences::defaultBindings() {
  std::array<Binding, kActionCount> b;
  b[static_cast<size_t>(Action::Forward)] = {{"W", "Up"}, ""};
  b[static_cast<size_t>(Action::Back)] = {{"S", "Down"}, ""};
  b[static_cast<size_t>(Action::Left)] = {{"Left"}, ""};
  b[static_cast<size_t>(Action::Right)] = {{"Right"}, ""};
  b[static_cast<size_t>(Action::Run)] = {{"Left Shift", "Right Shift"}, "a"};
  b[static_cast<size_t>(Action::TurnLeft)] = {{"A"}, "leftshoulder"};
  b[static_cast<size_t>(Action::TurnRight)] = {{"D"}, "rightshoulder"};
  b[static_cast<size_t>(Action::Pause)] = {{"Escape"}, "start"};
  return b;
}

void Preferences::bindKey(Action action, const std::string& key) {
  auto& keys = binding(action).keys;
  if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
    // Already one of its keys: it becomes the first, the others stay.
    std::erase(keys, key);
    keys.insert(keys.begin(), key);
    return;
  }
  for (Binding& b : bindings)
    std::erase(b.keys, key);
  // Only the first key is replaced: binding "E" to Forward turns "W", "Up" into "E", "Up". The
  // list can be empty when another action took its last key.
  if (keys.empty())
    keys.push_back(key);
  else
    keys.front() = key;
}

void Preferences::bindButton(Action action, const std::string& button) {
  // Clearing comes before assigning, because the loop also visits the action itself and would wipe
  // the new button.
  for (Binding& b : bindings)
    if (b.button == button) b.button.clear();
  binding(action).button = button;
}

std::string preferencesJson(const Preferences& p) {
  // The ordered type keeps insertion order, so the file lists the actions in table order and not
  // alphabetically.
  nlohmann::ordered_json bindings = nlohmann::ordered_json::object();
  for (const ActionName& a : kActionNames) {
    const Binding& b = p.binding(a.action);
    bindings[std::string(a.id)] = {{"keys", b.keys}, {"gamepad", b.button}};
  }
  nlohmann::ordered_json j = {
      {"masterVolume", p.master},   {"effectsVolume", p.effects}, {"musicVolume", p.music},
      {"fullscreen", p.fullscreen}, {"vsync", p.vsync},           {"bindings", bindings},
  };
  return j.dump(2) + '\n';
}

namespace {

using Json = nlohmann::json;

/// Reads the fields it knows into `p`; "" or what is wrong.
std::string readInto(const Json& j, Preferences& p) {
  if (!j.is_object()) return "the file holds no object";
  auto volume = [&j](const char* name, float& into) -> std::string {
    if (!j.contains(name)) return "";
    const Json& v = j[name];
    // The type is tested first because converting a non-number throws. Both ends are allowed: 0
    // and 1 pass, 1.5 is refused.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 ||
        v.get<double>() > 1)
      return std::string("\"") + name + "\" must be a number from 0 to 1";
    into = v.get<float>();
    return "";
  };
  auto flag = [&j](const char* name, bool& into) -> std::string {
    if (!j.contains(name)) return "";
    if (!j[name].is_boolean()) return std::string("\"") + name + "\" must be true or false";
    into = j[name].get<bool>();
    return "";
  };
  // All five calls run before the loop looks at a result, so later fields may be set although an
  // earlier one failed. The first problem in this order is the one returned.
  for (std::string problem :
       {volume("masterVolume", p.master), volume("effectsVolume", p.effects),
        volume("musicVolume", p.music), flag("fullscreen", p.fullscreen), flag("vsync", p.vsync)})
    if (!problem.empty()) return problem;
  if (!j.contains("bindings")) return "";
  const Json& bindings = j["bindings"];
  if (!bindings.is_object()) return "\"bindings\" must be an object";
  for (const auto& [id, entry] : bindings.items()) {
    std::optional<Action> action = actionFromId(id);
    std::string where = "\"bindings\".\"" + id + "\"";
    if (!action)
      return where + " is no action (actions: forward, back, left, right, run, " +
             "turnLeft, turnRight, pause)";
    if (!entry.is_object()) return where + " must be an object";
    Binding& b = p.binding(*action);
    if (entry.contains("keys")) {
      const Json& keys = entry["keys"];
      if (!keys.is_array()) return where + ".\"keys\" must be a list of key names";
      // A list that is present replaces the default keys, so [] leaves the action with none, while
      // a missing "keys" keeps them.
      b.keys.clear();
      for (const Json& k : keys) {
        if (!k.is_string() || k.get<std::string>().empty())
          return where + ".\"keys\" must be a list of key names";
        b.keys.push_back(k.get<std::string>());
      }
    }
    if (entry.contains("gamepad")) {
      if (!entry["gamepad"].is_string())
        return where + ".\"gamepad\" must be a gamepad button name or \"\"";
      b.button = entry["gamepad"].get<std::string>();
    }
  }
  return "";
}

}  // namespace

Preferences parsePreferences(std::string_view text, std::string& problem) {
  problem.clear();
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // The library's message names the place: "... parse error at line 3, column 5: ...".
    std::string what = e.what();
    auto at = what.find("at line");
    problem = "not valid JSON" + (at == std::string::npos ? "" : " " + what.substr(at));
    return {};
  }
  Preferences p;
  problem = readInto(j, p);
  // Fields read before the problem are already in p, so fresh defaults are returned in its place.
  if (!problem.empty()) return {};
  return p;
}

std::filesystem::path defaultPreferencesFile() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / "ranch-courier" / "settings.json";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // The user database supplies the home folder when HOME is unset or empty.
    if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  }
  // With an empty path, PlayerPreferences keeps the settings in memory and writes no file.
  if (!home || !*home) return {};
  return std::filesystem::path(home) / ".config" / "ranch-courier" / "settings.json";
}

}  // namespace engine
