#pragma once
// The debug log: ordinary lines and error lines, sent to any number of sinks. Every line reaches
// the sinks printable (see printableLine): lines quote text from files and players.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

/// `text` safe to show on a terminal as one line: control bytes (C0, DEL and the UTF-8 C1
/// controls) are written as \n, \t, \r or \xHH, so quoted outside text (a scenario's words, a
/// scene's names) can't move the cursor, recolour the terminal or fake a line of its own.
std::string printableLine(std::string_view text);

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view line)>;

  /// Adds a sink; the returned id removes it again.
  int addSink(Sink sink);
  void removeSink(int id);

  void info(std::string_view line);
  void error(std::string_view line);
  void write(LogLevel level, std::string_view line);

  /// A sink that writes "error: " before error lines, to stderr.
  static Sink stderrSink();
  /// A sink that appends to a file; returns an empty sink when the file can't be opened.
  static Sink fileSink(const std::string& path, std::string* failure);

 private:
  struct Entry {
    int id;
    Sink sink;
  };
  std::vector<Entry> sinks_;
  int nextId_ = 1;
};

/// Captures every line, for tests.
class LogCapture {
 public:
  explicit LogCapture(Log& log);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    LogLevel level;
    std::string text;
    friend bool operator==(const Line&, const Line&) = default;
  };
  const std::vector<Line>& lines() const { return lines_; }
  std::vector<std::string> texts() const;
  std::vector<std::string> errors() const;
  bool contains(std::string_view text) const;
  void clear() { lines_.clear(); }

 private:
  Log& log_;
  int sinkId_;
  std::vector<Line> lines_;
};

}  // namespace engine
