#pragma once
// One window game a data folder: two copies playing on the same settings would each play the
// other's mode and level (the mode flags and level keys are shared). The lock is the kernel's
// (flock), so it goes with the process however that ends, and a folder is never left locked.

#include <filesystem>
#include <string>

namespace engine {

class DataFolderLock {
 public:
  /// Takes the lock of `folder` (made when missing). On failure returns a lock that holds
  /// nothing, with `problem` saying why: which copy (its process number) holds it, or what
  /// went wrong with the lock file.
  static DataFolderLock take(const std::filesystem::path& folder, std::string& problem);

  DataFolderLock() = default;
  DataFolderLock(DataFolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

  bool held() const { return fd_ >= 0; }

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace engine
