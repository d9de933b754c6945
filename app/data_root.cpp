/*
 * Finds an installed game's data folder relative to the program file, and accepts it only when its
 * scenes/build.json is a regular file.
 */
#include "app/data_root.h"

#include <system_error>

namespace app {

namespace fs = std::filesystem;

std::optional<fs::path> installedDataRoot(const fs::path& program) {
  std::error_code ec;
  const fs::path data = program.parent_path() / ".." / "share" / "games" / "ranch-courier";
  if (!fs::is_regular_file(data / "scenes" / "build.json", ec)) return std::nullopt;
  fs::path clean = fs::weakly_canonical(data, ec);
  // When weakly_canonical fails it returns an empty path, so the unresolved one is tidied as text.
  return ec ? data.lexically_normal() : clean;
}

std::optional<fs::path> runningProgram() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return std::nullopt;
  return self;
}

}  // namespace app
