#pragma once
// Stored settings: 32-bit integers under case-sensitive text keys. An absent key reads 0;
// a write is seen by the next read at once; the writes of a frame are committed together at
// its end.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  /// The stored value, or 0 when the key was never written.
  virtual int32_t getInt(std::string_view key) = 0;
  virtual void setInt(std::string_view key, int32_t value) = 0;
  /// Every key that reads other than absent, with what it reads now.
  virtual std::map<std::string, int32_t, std::less<>> entries() = 0;
  /// Makes this frame's writes durable. Called by the engine at the end of every frame.
  virtual void commit() = 0;
  /// The last commit, when the game ends: tries harder than a frame's commit may. Returns ""
  /// when everything is saved, else one line that names the file, the cause and every key and
  /// value that is not saved.
  virtual std::string commitAtExit() {
    commit();
    return "";
  }
};

/// Settings that live as long as the process; for tests and as the engine's default.
class MemorySettings : public SettingsStore {
 public:
  int32_t getInt(std::string_view key) override {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
  }
  void setInt(std::string_view key, int32_t value) override { values_[std::string(key)] = value; }
  std::map<std::string, int32_t, std::less<>> entries() override { return values_; }
  void commit() override { ++commits_; }
  int commitCount() const { return commits_; }
  const std::map<std::string, int32_t, std::less<>>& values() const { return values_; }

 private:
  std::map<std::string, int32_t, std::less<>> values_;
  int commits_ = 0;
};

}  // namespace engine
