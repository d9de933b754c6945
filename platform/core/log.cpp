/*
 * Turns each log line into printable text once, then hands it to the registered sinks in the order
 * they were added. Sinks are plain callables held under integer ids, so the stderr writer, the
 * file writer and the in-memory capture all plug in the same way. A capture registers itself on
 * construction and unregisters on destruction, so its log must outlive it.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>

namespace engine {

namespace {

bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

// The second byte of a UTF-8 C1 control (U+0080 to U+009F), after 0xC2.
bool isC1Tail(unsigned char c) {
  return c >= 0x80 && c <= 0x9f;
}

}  // namespace

std::string printableLine(std::string_view text) {
  auto needsEscape = [&](size_t i) {
    auto c = static_cast<unsigned char>(text[i]);
    return isControl(c) ||
           (c == 0xc2 && i + 1 < text.size() && isC1Tail(static_cast<unsigned char>(text[i + 1])));
  };
  size_t first = 0;
  while (first < text.size() && !needsEscape(first))
    ++first;
  // Text with nothing to escape is copied whole; otherwise the clean prefix is kept and scanning
  // resumes at the first hit.
  if (first == text.size()) return std::string(text);
  static const char kHex[] = "0123456789ABCDEF";
  std::string out(text.substr(0, first));
  for (size_t i = first; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    bool c1 = c == 0xc2 && i + 1 < text.size() && isC1Tail(static_cast<unsigned char>(text[i + 1]));
    if (!isControl(c) && !c1) {
      out += text[i];
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      for (int b = 0; b < (c1 ? 2 : 1); ++b) {
        auto v = static_cast<unsigned char>(text[i + b]);
        out += "\\x";
        out += kHex[v >> 4];
        out += kHex[v & 0xf];
      }
      // Both bytes are already written, as in C2 85 giving \xC2\x85; without the skip, the second
      // would be copied raw.
      if (c1) ++i;
    }
  }
  return out;
}

int Log::addSink(Sink sink) {
  // Ids only count up, so an id that write() still holds for a removed sink can't match a newer
  // one.
  int id = nextId_++;
  sinks_.push_back({id, std::move(sink)});
  return id;
}

void Log::removeSink(int id) {
  std::erase_if(sinks_, [id](const Entry& e) { return e.id == id; });
}

void Log::info(std::string_view line) {
  write(LogLevel::Info, line);
}
void Log::error(std::string_view line) {
  write(LogLevel::Error, line);
}

void Log::write(LogLevel level, std::string_view text) {
  const std::string printable = printableLine(text);
  const std::string_view line = printable;
  // A sink may add or remove sinks; iterate over a copy of the ids.
  std::vector<int> ids;
  ids.reserve(sinks_.size());
  for (const Entry& e : sinks_)
    ids.push_back(e.id);
  for (int id : ids) {
    // Looked up afresh because an earlier sink may have removed this one; sinks added meanwhile
    // wait for the next line.
    auto it =
        std::find_if(sinks_.begin(), sinks_.end(), [id](const Entry& e) { return e.id == id; });
    if (it != sinks_.end() && it->sink) {
      // The copy keeps the callable alive if the sink removes itself or an addition reallocates
      // the vector.
      Sink sink = it->sink;
      sink(level, line);
    }
  }
}

Log::Sink Log::stderrSink() {
  return [](LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) std::cerr << "error: ";
    std::cerr << line << '\n';
  };
}

Log::Sink Log::fileSink(const std::string& path, std::string* failure) {
  // std::function needs a copyable target and a stream isn't one, so copies of the sink share it.
  auto out = std::make_shared<std::ofstream>(path, std::ios::app);
  if (!*out) {
    if (failure) *failure = "cannot open log file " + path + " for appending";
    return {};
  }
  return [out](LogLevel level, std::string_view line) {
    *out << (level == LogLevel::Error ? "error: " : "") << line << '\n';
    out->flush();
  };
}

LogCapture::LogCapture(Log& log) : log_(log) {
  sinkId_ = log_.addSink([this](LogLevel level, std::string_view line) {
    // The view points into a local of write(), so the text must be copied.
    lines_.push_back({level, std::string(line)});
  });
}

LogCapture::~LogCapture() {
  log_.removeSink(sinkId_);
}

std::vector<std::string> LogCapture::texts() const {
  std::vector<std::string> out;
  for (const Line& l : lines_)
    out.push_back(l.text);
  return out;
}

std::vector<std::string> LogCapture::errors() const {
  std::vector<std::string> out;
  for (const Line& l : lines_)
    if (l.level == LogLevel::Error) out.push_back(l.text);
  return out;
}

bool LogCapture::contains(std::string_view text) const {
  // Matches whole lines in their escaped form, not substrings.
  return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; });
}

}  // namespace engine
