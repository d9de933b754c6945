#include "platform/replay/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/storage/atomic_file.h"

namespace engine {

namespace {

std::string failed(const std::filesystem::path& file, const std::string& what, int error) {
  return file.string() + ": " + what + " (" + std::strerror(error) + ")";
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
  if (fd_ >= 0) {
    ::close(fd_);  // the temporary made at opening, written afresh below
    fd_ = -1;
  }
  return replaceThroughTemporary(target_, temporary_, text, durable);
}

}  // namespace engine
