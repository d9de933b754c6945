#include "platform/replay/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

std::string failed(const std::filesystem::path& file, const std::string& what, int error) {
  return file.string() + ": " + what + " (" + std::strerror(error) + ")";
}

bool writeAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    contents.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
  return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

/// Short whatever the target's name: a name near the file system's limit of 255 bytes
/// leaves no room for a suffix. The process id keeps two games' temporaries apart.
std::filesystem::path temporaryFor(const std::filesystem::path& target) {
  return folderOf(target) / (".rc-record-" + std::to_string(::getpid()) + ".tmp");
}

int openTemporary(const std::filesystem::path& temporary) {
  return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

RecordingFile::RecordingFile(std::filesystem::path target, std::filesystem::path temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

std::unique_ptr<RecordingFile> RecordingFile::open(const std::filesystem::path& target,
                                                   std::string& problem) {
  if (!target.has_filename()) {
    problem = target.string() + ": names a folder, not a file";
    return nullptr;
  }
  const std::filesystem::path folder = folderOf(target);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    problem = errno == ENOENT
                  ? target.string() + ": its folder " + folder.string() + " does not exist"
                  : failed(target, "can't reach its folder " + folder.string(), errno);
    return nullptr;
  }
  if (!S_ISDIR(info.st_mode)) {
    problem = target.string() + ": " + folder.string() + " is not a folder";
    return nullptr;
  }
  // A rename would put the recording in place of a folder's entry or of a device (as root,
  // of /dev/null itself); only a regular file is ever replaced.
  if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    problem =
        target.string() + (S_ISDIR(info.st_mode) ? ": is a folder" : ": is not a regular file");
    return nullptr;
  }
  std::filesystem::path temporary = temporaryFor(target);
  int fd = openTemporary(temporary);
  if (fd < 0) {
    problem = failed(target, "can't write in its folder " + folder.string(), errno);
    return nullptr;
  }
  return std::unique_ptr<RecordingFile>(new RecordingFile(target, std::move(temporary), fd));
}

RecordingFile::~RecordingFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temporary_.c_str());
}

// Appending to the target itself would let a kill (or a short write) leave a half line at its
// end, which a replay would read as a mistake; a whole new file renamed over the old one is
// seen either before or after, never in between. Without `durable` the data is not synced:
// a killed process loses nothing the kernel already holds, and a sync every second could
// stall frames on a slow disk.
std::string RecordingFile::write(std::string_view text, bool durable) {
  if (fd_ < 0) fd_ = openTemporary(temporary_);
  if (fd_ < 0) return failed(target_, "can't write in its folder", errno);
  bool written = writeAll(fd_, text) && (!durable || ::fsync(fd_) == 0);
  int error = errno;
  if (::close(fd_) != 0 && written) {
    written = false;
    error = errno;
  }
  fd_ = -1;
  if (!written) {
    ::unlink(temporary_.c_str());
    return failed(target_, "can't write it", error);
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = errno;
    ::unlink(temporary_.c_str());
    return failed(target_, "can't replace it", error);
  }
  if (durable) {
    // The rename is only durable once the folder's entry is on disk.
    int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return "";
}

}  // namespace engine
