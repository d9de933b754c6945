/*
 * Checks a name one slash-separated part at a time, without looking at the disk.
 */
#include "platform/assets/safe_names.h"

namespace engine {

bool isSafeDataName(std::string_view name, bool allowFolders) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  // The bound includes the end of the name, so "a/" yields an empty last part and is refused.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash != std::string_view::npos && !allowFolders) return false;
    std::string_view part =
        name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (unsigned char c : part)
      if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

}  // namespace engine
