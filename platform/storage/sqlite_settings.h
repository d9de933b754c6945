#pragma once
// Stored settings in an SQLite file. Every write is seen by the next read at once; the writes
// of one frame are committed in one transaction by commit(), so a kill at any moment loses at
// most the current frame and never corrupts the store.
//
// Two copies of the game may share the file: each write the game asks for is written (it is
// compared with what the file holds, not with an old copy of it), so for each key the last
// write wins, whichever copy made it, and each copy reads what the other committed.
//
// The file is ours only if we made it: a file that is not an SQLite database, or a database
// whose schema is not exactly the store's, is reported and never written, truncated or reset.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/settings.h"

namespace engine {

class Log;

class SqliteSettings : public SettingsStore {
 public:
  /// Opens (or creates) the store, making its folder when missing. A file that is not a valid
  /// store is reported in `error` with its path and left exactly as it was; the result is then
  /// nullptr. Failed commits later on are error lines in `log` (stderr when none is given);
  /// `log` must outlive the store.
  static std::unique_ptr<SqliteSettings> open(const std::filesystem::path& file, std::string& error,
                                              Log* log = nullptr);
  /// Makes the exit-time save when it has not been made (an error line when it fails), then
  /// closes the file.
  ~SqliteSettings() override;

  int32_t getInt(std::string_view key) override;
  void setInt(std::string_view key, int32_t value) override;
  std::map<std::string, int32_t, std::less<>> entries() override;
  /// Writes the pending values in one transaction. When that fails, the failure is an error
  /// line naming the file and the values stay pending for the next commit.
  void commit() override;
  /// The last save: synced, and retried for a bounded time (2 s unless set otherwise) while
  /// the file is busy or failing. Returns "" when everything is saved, else one line naming
  /// the file, the cause and each key and value not saved. Later commits do nothing.
  std::string commitAtExit() override;
  void setExitRetryTime(std::chrono::milliseconds time);

  const std::filesystem::path& path() const;
  /// Keys written with a value the file does not hold yet, waiting for the next commit.
  size_t pendingCount() const;

 private:
  SqliteSettings();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The user's data folder: $XDG_DATA_HOME/ranch-courier, or ~/.local/share/ranch-courier.
/// Empty when neither $XDG_DATA_HOME nor a home folder is known.
std::filesystem::path defaultDataDir();
/// The settings file inside a data folder.
inline std::filesystem::path settingsFile(const std::filesystem::path& dataDir) {
  return dataDir / "settings.db";
}

}  // namespace engine
