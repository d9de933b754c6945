#pragma once
// The writer the kill tests run in a child process, and how they inspect what it left.
// Each frame k writes "frame" = k, "pair" = -k (so a half-committed frame shows as a mismatch)
// and a key of its own, "k<k>" = k (so a lost earlier frame shows as a missing key).

#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/storage/sqlite_settings.h"

namespace storage_test {

inline std::string frameKey(int32_t k) {
  return "k" + std::to_string(k);
}

inline void writeFrame(engine::SqliteSettings& store, int32_t k) {
  store.setInt("frame", k);
  store.setInt("pair", -k);
  store.setInt(frameKey(k), k);
}

/// The child: opens the store as the game's start does, then commits frames from `first` on,
/// reporting each committed frame on `out`, until it is killed.
[[noreturn]] inline void writeFramesUntilKilled(const std::filesystem::path& file, int32_t first,
                                                int out) {
  std::string error;
  auto store = engine::SqliteSettings::open(file, error);
  if (!store) {
    fprintf(stderr, "%s\n", error.c_str());
    _exit(3);
  }
  for (int32_t k = first;; ++k) {
    writeFrame(*store, k);
    store->commit();
    if (store->pendingCount() != 0) _exit(4);
    if (write(out, &k, sizeof k) != static_cast<ssize_t>(sizeof k)) _exit(5);
  }
}

/// SQLite's own verdict on the file: "ok" when it is intact.
inline std::string integrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  sqlite3_stmt* s = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return verdict;
}

}  // namespace storage_test
