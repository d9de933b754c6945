#pragma once
// Reading the arguments of scenario verbs: numbers, integers, object paths and component names.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::scenario {

/// A 32-bit integer written in full ("12", "-3"); nullopt for anything else.
inline std::optional<int32_t> parseIntArg(std::string_view text) {
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// A finite number written in full ("0.5", "-2", "1e3"); nullopt for anything else.
inline std::optional<double> parseNumberArg(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

/// "" when `path` can name an object ("/Root/Child"), else why not.
inline std::string checkObjectPath(std::string_view path) {
  if (path.empty() || path.front() != '/') return "an object path starts with '/'";
  return "";
}

/// "" when `pathAndKind` names one component ("/Root/Child#Kind"), else why not.
inline std::string checkComponentPath(std::string_view pathAndKind) {
  size_t hash = pathAndKind.find('#');
  if (std::string problem = checkObjectPath(pathAndKind.substr(0, hash)); !problem.empty())
    return problem;
  if (hash == std::string_view::npos || hash + 1 == pathAndKind.size())
    return "name the component after the path: PATH#Kind";
  return "";
}

}  // namespace engine::scenario
