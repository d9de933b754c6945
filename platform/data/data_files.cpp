/*
 * Passes reads to the shared game-file reader under the scene-file kind, and shortens paths for
 * error lines by comparing canonical forms.
 */
#include "platform/data/data_files.h"

#include "platform/assets/asset_file.h"

namespace engine {

namespace fs = std::filesystem;

bool readDataFile(const fs::path& file, std::string& out, std::string& why,
                  const fs::path& folder) {
  return readGameFile(file, folder, kSceneFile, out, why);
}

std::string displayName(const fs::path& file, const fs::path& root) {
  std::error_code ec;
  // The weak form accepts a path whose tail does not exist, so a missing file still gets its short
  // name.
  fs::path canonFile = fs::weakly_canonical(file, ec);
  if (ec) return file.generic_string();
  fs::path canonRoot = fs::weakly_canonical(root, ec);
  if (ec) return file.generic_string();
  fs::path rel = canonFile.lexically_relative(canonRoot);
  // With root /game, /game2/a becomes ../game2/a, whose first element marks it as outside.
  if (rel.empty() || *rel.begin() == "..") return file.generic_string();
  return rel.generic_string();
}

}  // namespace engine
