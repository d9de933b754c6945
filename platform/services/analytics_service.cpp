#include "platform/services/analytics_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace engine {

std::string describeFailure(const std::exception& e) {
  if (dynamic_cast<const ServiceError*>(&e)) return std::string("ServiceError: ") + e.what();
  return e.what();
}

std::string isoUtc(std::chrono::system_clock::time_point t) {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm parts{};
  gmtime_r(&secs, &parts);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return buf;
}

LocalAnalytics::LocalAnalytics(std::filesystem::path dataDir, Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {
  if (!dataDir.empty()) file_ = dataDir / "analytics.jsonl";
}

void LocalAnalytics::logEvent(std::string_view name) {
  if (file_.empty()) {
    events_.emplace_back(name);
    return;
  }
  // One JSON object a line; the library escapes quotes and control characters in the name.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                    rapidjson::CrtAllocator, rapidjson::kWriteValidateEncodingFlag>
      line(buffer);
  const std::string time = isoUtc(clock_());
  line.StartObject();
  line.Key("event");
  if (!line.String(name.data(), static_cast<rapidjson::SizeType>(name.size())))
    throw ServiceError("event name is not valid UTF-8: \"" + std::string(name) + "\"");
  line.Key("time");
  line.String(time.data(), static_cast<rapidjson::SizeType>(time.size()));
  line.EndObject();
  const std::string text = std::string(buffer.GetString(), buffer.GetSize()) + "\n";
  try {
    append(text);
  } catch (const ServiceError& failure) {
    if (report_) report_(failure.what());
    throw;
  }
}

void LocalAnalytics::append(const std::string& text) {
  // Opened per event so that a full disk or a removed folder is noticed on the event that
  // hits it, and nothing is held open between presses.
  const int fd = ::open(file_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    throw ServiceError("cannot open " + file_.string() + " for appending: " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (!tailChecked_) {
    if (std::string problem = cutTornTail(fd); !problem.empty())
      throw ServiceError("cannot repair " + file_.string() + ": " + problem);
    tailChecked_ = true;
  }
  // One write of the whole line, so that another copy of the game appending at the same time
  // never splits it; a write the disk cuts short is taken back.
  struct stat before {};
  if (::fstat(fd, &before) != 0)
    throw ServiceError("cannot write to " + file_.string() + ": " + std::strerror(errno));
  const ssize_t written = ::write(fd, text.data(), text.size());
  if (written == static_cast<ssize_t>(text.size())) return;
  const std::string why = written < 0 ? std::strerror(errno)
                                      : "the disk took " + std::to_string(written) + " of " +
                                            std::to_string(text.size()) + " bytes";
  if (written > 0) {
    // Only while the part is still the file's end: another copy may have appended after it.
    struct stat after {};
    bool takenBack = ::fstat(fd, &after) == 0 && after.st_size == before.st_size + written &&
                     ::ftruncate(fd, before.st_size) == 0;
    if (!takenBack) tailChecked_ = false;  // look for a torn end again before the next event
  }
  throw ServiceError("cannot write to " + file_.string() + ": " + why);
}

std::string LocalAnalytics::cutTornTail(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::strerror(errno);
  off_t end = st.st_size;
  char buf[4096];
  // Back from the end to the last newline: what follows it is a record that never fully
  // reached the disk.
  off_t keep = end;
  while (keep > 0) {
    const off_t from = std::max<off_t>(0, keep - static_cast<off_t>(sizeof buf));
    const auto want = static_cast<size_t>(keep - from);
    if (::pread(fd, buf, want, from) != static_cast<ssize_t>(want)) return std::strerror(errno);
    const char* newline = static_cast<const char*>(memrchr(buf, '\n', want));
    if (newline) {
      keep = from + (newline - buf) + 1;
      break;
    }
    keep = from;
  }
  if (keep != end && ::ftruncate(fd, keep) != 0) return std::strerror(errno);
  return "";
}

void RecordingAnalytics::logEvent(std::string_view name) {
  if (failAll_) throw ServiceError(failMessage_);
  if (failCount_ > 0) {
    --failCount_;
    throw ServiceError(failMessage_);
  }
  events_.emplace_back(name);
}

void RecordingAnalytics::failNext(int count, std::string message) {
  failCount_ = count;
  failMessage_ = std::move(message);
}

void RecordingAnalytics::failAll(bool fail, std::string message) {
  failAll_ = fail;
  failMessage_ = std::move(message);
}

}  // namespace engine
