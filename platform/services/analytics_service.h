#pragma once
// The analytics service: records named events. Nothing leaves the machine: the local service
// appends to a file in the user's data folder, or keeps the events in memory.

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A service could not do what it was asked; `what()` says what and why.
class ServiceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// "ServiceError: " + the message, or the type-less message of another exception: the full
/// description that error lines show.
std::string describeFailure(const std::exception& e);

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  /// Records one event. Throws ServiceError when it can't be recorded.
  virtual void logEvent(std::string_view name) = 0;
};

/// The default service. With a data folder, each event becomes one line of
/// `DATA/analytics.jsonl`: {"event": NAME, "time": "2024-05-01T12:00:00Z"}. Without one
/// (empty path) the events are only kept in memory.
///
/// Every line of the file is one whole record: before its first event, the service cuts away
/// a last line without its newline (a record that never fully reached the disk, as a full disk
/// or a kill leaves it), and a record the disk takes only in part is taken back.
class LocalAnalytics : public AnalyticsService {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  explicit LocalAnalytics(std::filesystem::path dataDir, Clock clock = {});

  void logEvent(std::string_view name) override;

  /// Told, as well as the throw, every time an event cannot reach the file: a lost record is
  /// the game's own error (a full disk, a removed folder), whatever the caller does with it.
  using FailureReport = std::function<void(const std::string& problem)>;
  void setFailureReport(FailureReport report) { report_ = std::move(report); }

  /// The file events are appended to; empty when they are kept in memory.
  const std::filesystem::path& file() const { return file_; }
  /// Events recorded in memory (only when there is no file).
  const std::vector<std::string>& events() const { return events_; }

 private:
  /// Cuts the file back to the end of its last whole line; "" or what went wrong.
  static std::string cutTornTail(int fd);
  void append(const std::string& line);

  std::filesystem::path file_;
  Clock clock_;
  std::vector<std::string> events_;
  bool tailChecked_ = false;
  FailureReport report_;
};

/// For tests: keeps every event; `failNext` or `failAll` make sends throw.
class RecordingAnalytics : public AnalyticsService {
 public:
  void logEvent(std::string_view name) override;

  const std::vector<std::string>& events() const { return events_; }
  /// The next `count` sends fail with `message`.
  void failNext(int count = 1, std::string message = "the analytics service is unavailable");
  void failAll(bool fail, std::string message = "the analytics service is unavailable");

 private:
  std::vector<std::string> events_;
  int failCount_ = 0;
  bool failAll_ = false;
  std::string failMessage_;
};

/// The ISO-8601 UTC text of a moment, to the second: "2024-05-01T12:00:00Z".
std::string isoUtc(std::chrono::system_clock::time_point t);

}  // namespace engine
