/*
 * Turns preferences into JSON text and back, edits bindings, and finds and reads the settings
 * file. Text from readPreferencesFile goes to parsePreferences, which yields either a complete set
 * of preferences or the defaults with a problem line, never a partly read mix. Both readers report
 * through the caller's `problem` string, cleared at the start, so an empty one afterwards means
 * nothing was wrong.
 */
#include "platform/preferences/preferences.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "platform/data/json_with_positions.h"

namespace engine {

std::optional<Action> actionFromId(std::string_view id) {
  // The match is exact and case-sensitive: "turnLeft" is found, "turnleft" gives nothing.
  for (const ActionName& a : kActionNames)
    if (a.id == id) return a.action;
  return std::nullopt;
}

std::string_view actionId(Action action) {
  // Indexes the table by the enum's value, so kActionNames must list the actions in the same order
  // as Action.
  return kActionNames[static_cast<size_t>(action)].id;
}

std::array<Binding, kActionCount> Preferences::defaultBindings() {
  // An action without a line here would start with no key and no button. The four movement actions
  // have keys but deliberately empty buttons.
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
  // A key belongs to one action at a time. Binding "A" to Left takes it from TurnLeft, which is
  // left with no key at all, and Left's {"Left"} becomes {"A"}. Binding "E" to Forward turns {"W",
  // "Up"} into {"E", "Up"}: only the first key is replaced.
  for (Binding& b : bindings)
    std::erase(b.keys, key);
  if (keys.empty())
    keys.push_back(key);
  else
    keys.front() = key;
}

void Preferences::bindButton(Action action, const std::string& button) {
  // Clears the button everywhere, this action included, before setting it below; in the other
  // order the new binding would be wiped too.
  for (Binding& b : bindings)
    if (b.button == button) b.button.clear();
  binding(action).button = button;
}

std::string preferencesJson(const Preferences& p) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> out(buffer);
  out.SetIndent(' ', 2);
  auto size = [](std::string_view t) { return static_cast<rapidjson::SizeType>(t.size()); };
  const std::pair<const char*, float> volumes[] = {
      {"masterVolume", p.master}, {"effectsVolume", p.effects}, {"musicVolume", p.music}};
  out.StartObject();
  for (auto [key, volume] : volumes) {
    out.Key(key);
    // The float widens to a double, so 0.9f is written as 0.8999999761581421; narrowing it in
    // readInto gives back the same float.
    out.Double(volume);
  }
  out.Key("fullscreen");
  out.Bool(p.fullscreen);
  out.Key("vsync");
  out.Bool(p.vsync);
  out.Key("bindings");
  out.StartObject();
  for (const ActionName& a : kActionNames) {
    // An action without keys is still written, as an empty list. Left out, it would get its
    // default keys back at the next load.
    const Binding& b = p.binding(a.action);
    out.Key(a.id.data(), size(a.id));
    out.StartObject();
    out.Key("keys");
    out.StartArray();
    for (const std::string& key : b.keys)
      out.String(key.data(), size(key));
    out.EndArray();
    out.Key("gamepad");
    out.String(b.button.data(), size(b.button));
    out.EndObject();
  }
  out.EndObject();
  out.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize()) + '\n';
}

namespace {

/// Reads the fields it knows into `p`; "" or what is wrong.
std::string readInto(const json::Value& j, Preferences& p) {
  // Stops at the first problem and may leave `p` half filled, so the caller must drop `p` unless
  // the result is empty. Unknown top-level fields are ignored, but an unknown action under
  // "bindings" is a problem.
  if (j.type != json::Type::Object) return "the file holds no object";
  auto volume = [&j](const char* name, float& into) -> std::string {
    const json::Value* v = j.find(name);
    if (!v) return "";
    if (!v->isNumber() || !std::isfinite(v->number) || v->number < 0 || v->number > 1)
      return std::string("\"") + name + "\" must be a number from 0 to 1";
    into = static_cast<float>(v->number);
    return "";
  };
  auto flag = [&j](const char* name, bool& into) -> std::string {
    const json::Value* v = j.find(name);
    if (!v) return "";
    if (v->type != json::Type::Bool) return std::string("\"") + name + "\" must be true or false";
    into = v->boolean;
    return "";
  };
  // The braced list runs all five reads before the loop looks at any result. The first problem in
  // this order is the one returned, though later fields may already have been stored.
  for (std::string problem :
       {volume("masterVolume", p.master), volume("effectsVolume", p.effects),
        volume("musicVolume", p.music), flag("fullscreen", p.fullscreen), flag("vsync", p.vsync)})
    if (!problem.empty()) return problem;
  const json::Value* bindings = j.find("bindings");
  if (!bindings) return "";
  if (bindings->type != json::Type::Object) return "\"bindings\" must be an object";
  for (const json::Member& m : bindings->members) {
    const std::string id(m.key);
    const json::Value& entry = m.value;
    std::optional<Action> action = actionFromId(id);
    std::string where = "\"bindings\".\"" + id + "\"";
    if (!action)
      return where + " is no action (actions: forward, back, left, right, run, " +
             "turnLeft, turnRight, pause)";
    if (entry.type != json::Type::Object) return where + " must be an object";
    // Still holds the action's defaults here, so an entry with only "gamepad" keeps the default
    // keys.
    Binding& b = p.binding(*action);
    if (const json::Value* keys = entry.find("keys")) {
      if (keys->type != json::Type::Array) return where + ".\"keys\" must be a list of key names";
      // The list replaces the default keys instead of adding to them; an empty list leaves the
      // action with none.
      b.keys.clear();
      for (const json::Value& k : keys->items) {
        if (k.type != json::Type::String || k.text.empty())
          return where + ".\"keys\" must be a list of key names";
        b.keys.emplace_back(k.text);
      }
    }
    if (const json::Value* gamepad = entry.find("gamepad")) {
      if (gamepad->type != json::Type::String)
        return where + ".\"gamepad\" must be a gamepad button name or \"\"";
      b.button = std::string(gamepad->text);
    }
  }
  return "";
}

}  // namespace

Preferences parsePreferences(std::string_view text, std::string& problem) {
  problem.clear();
  json::Document document;
  json::ParseError pe;
  if (!json::parse(text, document, pe)) {
    problem = "not valid JSON at " + json::describe(pe);
    return {};
  }
  Preferences p;
  problem = readInto(document.root(), p);
  // Drops the fields read before the problem, so one bad value means defaults throughout.
  if (!problem.empty()) return {};
  return p;
}

namespace {

/// "" for a regular file within the limit, else what it is instead.
std::string notASettingsFile(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
  if (S_ISFIFO(st.st_mode)) return "is a FIFO, not a file";
  if (S_ISSOCK(st.st_mode)) return "is a socket, not a file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a file";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  // A file of exactly the limit, 1048576 bytes, passes.
  if (static_cast<unsigned long long>(st.st_size) > kPreferencesFileLimit)
    return "is larger than 1 MiB";
  return "";
}

}  // namespace

std::optional<std::string> readPreferencesFile(const std::filesystem::path& file,
                                               std::string& problem) {
  problem.clear();
  // Takes the error number as an argument because close() may overwrite errno before the message
  // is made.
  auto failed = [&problem](const char* what, int error) {
    problem = std::string(what) + " (" + std::strerror(error) + ")";
    return std::nullopt;
  };
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    // ENOTDIR means that something on the way to the file is not a folder, so the file can't exist
    // either: both count as absent, not as a problem.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    return failed("can't be read", errno);
  }
  // Checked before opening too, since merely opening a device can have effects of its own.
  if (problem = notASettingsFile(st); !problem.empty()) return std::nullopt;
  // Never blocking: the file may have been swapped for a FIFO since the look above.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failed("can't be read", errno);
  std::string text;
  // Looks again through the descriptor: the path may now lead elsewhere, but this is the file the
  // reads below will use.
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    return failed("can't be read", error);
  }
  if (problem = notASettingsFile(st); !problem.empty()) {
    ::close(fd);
    return std::nullopt;
  }
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came; nothing is lost by asking again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return failed("can't be read", error);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // The file can grow after its size was checked. Testing after each piece keeps the text within
    // one buffer, 64 KiB, of the limit.
    if (text.size() > kPreferencesFileLimit) {
      ::close(fd);
      problem = "is larger than 1 MiB";
      return std::nullopt;
    }
  }
  ::close(fd);
  return text;
}

std::filesystem::path defaultPreferencesFile() {
  // A relative path is passed over, as it would depend on the folder the game was started from.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / "ranch-courier" / "settings.json";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // The result points into storage that a later getpwuid call may overwrite; it is copied into a
    // path below before that can happen.
    if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  }
  // PlayerPreferences::load takes an empty path to mean that settings stay in memory.
  if (!home || !*home) return {};
  return std::filesystem::path(home) / ".config" / "ranch-courier" / "settings.json";
}

}  // namespace engine
