#pragma once
// Stored settings in an SQLite file. Every write is seen by the next read at once; the writes
// of one frame are committed in one transaction by commit(), so a kill at any moment loses at
// most the current frame and never corrupts the store.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/storage/settings.h"

namespace engine {

class SqliteSettings : public SettingsStore {
 public:
  /// Opens (or creates) the store. A file that is not a valid store is reported in `error`
  /// with its path and left exactly as it was; the result is then nullptr.
  static std::unique_ptr<SqliteSettings> open(const std::filesystem::path& file,
                                              std::string& error);
  ~SqliteSettings() override;

  int32_t getInt(std::string_view key) override;
  void setInt(std::string_view key, int32_t value) override;
  void commit() override;

 private:
  SqliteSettings() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The user's data folder: $XDG_DATA_HOME/ranch-courier, or ~/.local/share/ranch-courier.
std::filesystem::path defaultDataDir();
/// The settings file inside a data folder.
inline std::filesystem::path settingsFile(const std::filesystem::path& dataDir) {
  return dataDir / "settings.db";
}

}  // namespace engine
