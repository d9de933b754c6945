#include "platform/services/analytics_service.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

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
  nlohmann::ordered_json line;
  line["event"] = std::string(name);
  line["time"] = isoUtc(clock_());
  std::string text;
  try {
    text = line.dump() + "\n";
  } catch (const nlohmann::json::exception&) {
    throw ServiceError("event name is not valid UTF-8: \"" + std::string(name) + "\"");
  }
  // Opened per event so that a full disk or a removed folder is noticed on the event that
  // hits it, and nothing is held open between presses.
  std::ofstream out(file_, std::ios::app | std::ios::binary);
  if (!out) {
    throw ServiceError("cannot open " + file_.string() + " for appending: " + std::strerror(errno));
  }
  out << text;
  out.flush();
  if (!out) throw ServiceError("cannot write to " + file_.string() + ": " + std::strerror(errno));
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
