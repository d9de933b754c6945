/*
 * Replaces a file's content by writing a temporary and renaming it over the target, so a reader
 * opens either the whole old text or the whole new one. writeFileAtomically makes the folder and
 * picks the temporary's name; replaceThroughTemporary does the work, also for callers that bring
 * their own temporary. removeStaleTemporaries reads process ids back out of leftover names, so its
 * pattern must match temporarySuffix.
 */
#include "platform/storage/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace engine {

namespace {

std::string failed(const std::filesystem::path& file, const std::string& what, int error) {
  return file.string() + ": " + what + " (" + std::strerror(error) + ")";
}

// write may take part of the data: if it takes 4 of 10 bytes, the next round offers the other 6. A
// result of 0 counts as failure, so the loop can't spin.
bool writeAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    contents.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

namespace {

std::string temporarySuffix(pid_t pid) {
  return ".tmp-" + std::to_string(pid);
}

}  // namespace

std::string writeFileAtomically(const std::filesystem::path& file, std::string_view contents) {
  std::error_code ec;
  std::filesystem::path folder = file.parent_path();
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ec);
    if (ec) return file.string() + ": can't make its folder (" + ec.message() + ")";
  }
  std::filesystem::path temporary = file;
  // For save.json and process 1234 this gives save.json.tmp-1234, in the target's own folder.
  temporary += temporarySuffix(::getpid());
  return replaceThroughTemporary(file, temporary, contents, /*durable=*/true);
}

// Both paths must be on one file system, or the rename fails. Until the rename succeeds, `file`
// keeps its old content.
std::string replaceThroughTemporary(const std::filesystem::path& file,
                                    const std::filesystem::path& temporary,
                                    std::string_view contents, bool durable) {
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failed(file, "can't write it", errno);
  if (!writeAll(fd, contents) || (durable && ::fsync(fd) != 0)) {
    // Saved first, because close and unlink may overwrite errno.
    int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return failed(file, "can't write it", error);
  }
  // close can still report a failed write, so it is checked before the old file is replaced.
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return failed(file, "can't write it", error);
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return failed(file, "can't replace it", error);
  }
  if (durable) {
    // The rename is only durable once the folder's entry is on disk.
    const std::filesystem::path folder = file.parent_path();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return "";
}

std::vector<std::filesystem::path> removeStaleTemporaries(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> removed;
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code ec;
  std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    pid_t pid = 0;
    auto [end, error] = std::from_chars(first, last, pid);
    // The tail must read just as std::to_string writes a process id: "12x" and "012" are skipped.
    // Zero and negative numbers must not reach kill, where they mean process groups.
    if (error != std::errc() || end != last || pid <= 0 || *first == '0') continue;
    // Only a process that is gone is sure not to rename its temporary yet; a process we may
    // not signal (EPERM) still runs.
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    if (!entry.is_regular_file(ec)) continue;
    // remove returns false if the file is already gone, so the list holds what this call itself
    // deleted.
    if (std::filesystem::remove(entry.path(), ec)) removed.push_back(entry.path());
  }
  return removed;
}

}  // namespace engine
