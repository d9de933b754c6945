#pragma once
// Reading the game's data files (scenes, prefabs, the build list) and naming them in error
// lines.

#include <filesystem>
#include <string>

namespace engine {

/// Reads the whole of `file` into `out`: a regular file of a scene file's size at most and,
/// when `folder` is given, inside it after links are resolved. On failure returns false and
/// sets `why` to what an error line says after the file's name ("does not exist", "is too
/// large ...").
bool readDataFile(const std::filesystem::path& file, std::string& out, std::string& why,
                  const std::filesystem::path& folder = {});

/// `file` as error lines show it: relative to `root` when it lies inside, else as given.
std::string displayName(const std::filesystem::path& file, const std::filesystem::path& root);

}  // namespace engine
