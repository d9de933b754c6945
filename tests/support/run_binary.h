#pragma once
// Runs the game binary in a child process, for tests of what a user of the command line
// sees: exit code, stdout and stderr. No shell is involved.

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

/// Runs RC_BINARY with `args`, in `workingDir` when given. `environment` changes the
/// child's environment: "NAME=VALUE" sets a variable, a bare "NAME" removes it.
ProcessResult runGame(const std::vector<std::string>& args,
                      const std::filesystem::path& workingDir = {},
                      const std::vector<std::string>& environment = {});
/// Runs `program` (a path, not looked up) with `args`, in `workingDir` when given, with the
/// environment changed as for `runGame`.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingDir = {},
                         const std::vector<std::string>& environment = {});

/// A fresh, empty directory under the system's temporary folder, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  /// Writes a file inside the directory and returns its path.
  std::filesystem::path write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
