/*
 * Keeps one clamped value per source and axis name, and settles between sources only when an axis
 * is read. Key events update the held set first, then recompute all three keyboard axes from it. A
 * keyboard value set directly for one of those axes therefore lasts only until the next key event.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::optional<Key> keyFromName(std::string_view name) {
  static const std::pair<std::string_view, Key> kNames[] = {
      {"A", Key::A},         {"D", Key::D},           {"W", Key::W},
      {"S", Key::S},         {"Left", Key::Left},     {"Right", Key::Right},
      {"Up", Key::Up},       {"Down", Key::Down},     {"Shift", Key::Shift},
      {"Space", Key::Space}, {"Escape", Key::Escape}, {"Enter", Key::Enter},
      {"P", Key::P},         {"R", Key::R},           {"N", Key::N}};
  for (auto& [n, k] : kNames)
    if (n == name) return k;
  return std::nullopt;
}

float Input::axis(std::string_view name) const {
  float best = 0;
  // Entries run in source order and the comparison is strict, so on a tie the earlier source wins:
  // Keyboard -1 against Gamepad 1 gives -1.
  for (auto& [key, value] : values_)
    if (key.second == name && std::fabs(value) > std::fabs(best)) best = value;
  return std::clamp(best, -1.0f, 1.0f);
}

float Input::sourceAxis(InputSource source, std::string_view name) const {
  auto it = values_.find(std::pair(source, std::string(name)));
  return it == values_.end() ? 0.0f : it->second;
}

void Input::setAxis(InputSource source, std::string_view name, float value) {
  values_[{source, std::string(name)}] = std::clamp(value, -1.0f, 1.0f);
}

void Input::clearSource(InputSource source) {
  // Held keys stay held, so a cleared keyboard axis reads 0 until the next key event recomputes
  // it.
  std::erase_if(values_, [source](const auto& entry) { return entry.first.first == source; });
}

void Input::pressKey(Key key) {
  // Must precede the insert into held_, or no press would register; repeats of a held key are
  // ignored.
  if (!held_.contains(key)) down_.insert(key);
  held_.insert(key);
  refreshKeyboardAxes();
}

void Input::releaseKey(Key key) {
  // down_ is left alone, so a tap within one frame is still seen.
  held_.erase(key);
  refreshKeyboardAxes();
}

void Input::refreshKeyboardAxes() {
  auto pair = [this](Key negative, Key positive) {
    return (held_.contains(positive) ? 1.0f : 0.0f) - (held_.contains(negative) ? 1.0f : 0.0f);
  };
  float vertical = pair(Key::Down, Key::Up);
  // W and S count only when the arrows are idle or cancel out: Up with S gives 1.
  if (vertical == 0) vertical = pair(Key::S, Key::W);
  setAxis(InputSource::Keyboard, "Vertical", vertical);
  setAxis(InputSource::Keyboard, "Horizontal", pair(Key::Left, Key::Right));
  setAxis(InputSource::Keyboard, "run", held_.contains(Key::Shift) ? 1.0f : 0.0f);
}

}  // namespace engine
