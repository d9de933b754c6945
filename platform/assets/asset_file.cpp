#include "platform/assets/asset_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string typeName(mode_t mode) {
  if (S_ISDIR(mode)) return "is not a regular file (a folder)";
  if (S_ISFIFO(mode)) return "is not a regular file (a FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is not a regular file (a device)";
  if (S_ISSOCK(mode)) return "is not a regular file (a socket)";
  return "is not a regular file";
}

std::string tooLarge(GameFileKind kind, uintmax_t size) {
  return "is too large for " + std::string(kind.name) + " (" + std::to_string(size) +
         " bytes, at most " + std::to_string(kind.maxBytes) + ")";
}

}  // namespace

std::optional<GameFile> GameFile::open(const fs::path& file, const fs::path& folder,
                                       GameFileKind kind, std::string& why) {
  std::error_code ec;
  // Resolve every link first: what is checked and opened is what the name leads to.
  fs::path real = fs::canonical(file, ec);
  if (ec) {
    why = ec == std::errc::no_such_file_or_directory ? "does not exist"
                                                     : "cannot be read: " + ec.message();
    return std::nullopt;
  }
  if (!folder.empty()) {
    fs::path realFolder = fs::canonical(folder, ec);
    fs::path rel = ec ? fs::path() : real.lexically_relative(realFolder);
    if (rel.empty() || *rel.begin() == ".." || rel == ".") {
      why = "leads outside " + folder.filename().string() + "/ (through a link)";
      return std::nullopt;
    }
  }
  // The type before opening: opening a FIFO would wait for a writer.
  struct stat before {};
  if (::stat(real.c_str(), &before) != 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(before.st_mode)) {
    why = typeName(before.st_mode);
    return std::nullopt;
  }
  // Not blocking and not following a link, in case the file was swapped since the check.
  int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0) {
    why = std::string("cannot be opened: ") + std::strerror(errno);
    return std::nullopt;
  }
  GameFile opened(fd, 0, kind);
  struct stat after {};
  if (::fstat(fd, &after) != 0 || !S_ISREG(after.st_mode)) {
    why = typeName(after.st_mode);
    return std::nullopt;
  }
  opened.size_ = static_cast<uintmax_t>(after.st_size);
  if (opened.size_ > kind.maxBytes) {
    why = tooLarge(kind, opened.size_);
    return std::nullopt;
  }
  return opened;
}

GameFile::GameFile(GameFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), kind_(other.kind_) {}

GameFile& GameFile::operator=(GameFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    kind_ = other.kind_;
  }
  return *this;
}

GameFile::~GameFile() {
  if (fd_ >= 0) ::close(fd_);
}

size_t GameFile::readAt(uintmax_t offset, char* out, size_t count) const {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool GameFile::readAll(std::string& out, std::string& why) const {
  // Read straight into a string of the file's size, plus one byte to see whether it grew.
  out.resize(static_cast<size_t>(size_) + 1);
  size_t got = 0;
  for (;;) {
    got += readAt(got, out.data() + got, out.size() - got);
    if (got < out.size()) break;  // the end
    if (out.size() > kind_.maxBytes) {
      why = tooLarge(kind_, out.size());
      return false;
    }
    // The file grew meanwhile: take the rest too, within the same limit.
    out.resize(std::min<uintmax_t>(out.size() * 2, kind_.maxBytes + 1));
  }
  out.resize(got);
  return true;
}

bool readGameFile(const fs::path& file, const fs::path& folder, GameFileKind kind, std::string& out,
                  std::string& why) {
  std::optional<GameFile> opened = GameFile::open(file, folder, kind, why);
  return opened && opened->readAll(out, why);
}

}  // namespace engine
