#include "platform/storage/sqlite_settings.h"

#include <pwd.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/log.h"

namespace engine {

namespace {

std::string shown(const std::filesystem::path& p) {
  return p.string();
}

// The one table of the store. Validation compares a file's schema with this text letter for
// letter, so it must never change without a migration.
constexpr const char* kCreateTable =
    "CREATE TABLE settings ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "value INTEGER NOT NULL CHECK (typeof(value) = 'integer' AND "
    "value BETWEEN -2147483648 AND 2147483647)"
    ") WITHOUT ROWID";
// Marks the file as ours in the database header ("RCST"), so a foreign database that happens to
// have a similar table is still refused.
constexpr int32_t kApplicationId = 0x52435354;
constexpr int32_t kSchemaVersion = 1;
// A frame's commit never blocks the frame for long: when another process holds the file, the
// writes stay pending and the next frame tries again.
constexpr int kFrameBusyTimeoutMs = 10;
// A start waits out another copy's start-up or commit instead of giving up at once.
constexpr int kStartBusyTimeoutMs = 3000;
// The last save waits this long for each try when the file is busy.
constexpr int kExitBusyTimeoutMs = 250;

/// A statement that finalizes itself.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)) {}
  Statement& operator=(Statement&& o) noexcept {
    std::swap(stmt_, o.stmt_);
    return *this;
  }
  ~Statement() { sqlite3_finalize(stmt_); }

  bool prepare(sqlite3* db, const char* sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

/// A connection that closes itself; statements must be gone first.
struct Connection {
  sqlite3* db = nullptr;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { close(); }
  void close() {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }
  std::string message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

/// Runs `sql`, trying again while another connection holds the file, for up to `timeoutMs`.
/// SQLite skips the busy handler where waiting could deadlock (a read lock that must grow into
/// a write lock, as in changing the journal mode); those waits are made here.
bool execWaiting(sqlite3* db, const char* sql, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    if (exec(db, sql)) return true;
    int code = sqlite3_errcode(db);
    if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) ||
        std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

/// Runs a pragma or query that yields one integer; nullopt on failure.
std::optional<int64_t> queryInt(sqlite3* db, const char* sql) {
  Statement s;
  if (!s.prepare(db, sql) || sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(s.get(), 0);
}

enum class FileState { Fresh, Ours, Refused, NeedsRecovery };

void harden(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

/// A read-only look can't roll back a hot journal or recover a write-ahead log alone.
bool needsRecovery(sqlite3* db) {
  int code = sqlite3_extended_errcode(db);
  return code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY ||
         code == SQLITE_READONLY_CANTINIT;
}

/// Holds one read transaction open, so that every look of an inspection sees the same
/// snapshot: another copy of the game may commit its set-up between two of them.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(sqlite3* db) : db_(db), began_(exec(db, "BEGIN")) {}
  ~ReadSnapshot() {
    if (began_) exec(db_, "COMMIT");
  }
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

 private:
  sqlite3* db_;
  bool began_;
};

/// The verdict on a database, read through the open connection `db`.
FileState inspectWith(sqlite3* db, std::string& reason) {
  auto message = [db] { return std::string(sqlite3_errmsg(db)); };
  ReadSnapshot snapshot(db);
  Statement schema;
  if (!schema.prepare(db, "SELECT type, name, sql FROM sqlite_schema")) {
    if (needsRecovery(db)) return FileState::NeedsRecovery;
    int code = sqlite3_errcode(db);
    reason = code == SQLITE_NOTADB ? std::string("it is not an SQLite database")
                                   : "its schema cannot be read (" + message() + ")";
    return FileState::Refused;
  }
  int objects = 0;
  bool ourTable = false;
  int rc;
  while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
    ++objects;
    auto text = [&](int col) {
      const unsigned char* t = sqlite3_column_text(schema.get(), col);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    if (text(0) == "table" && text(1) == "settings" && text(2) == kCreateTable) ourTable = true;
  }
  if (rc != SQLITE_DONE) {
    if (needsRecovery(db)) return FileState::NeedsRecovery;
    reason = sqlite3_errcode(db) == SQLITE_NOTADB ? std::string("it is not an SQLite database")
                                                  : "its schema cannot be read (" + message() + ")";
    return FileState::Refused;
  }

  std::optional<int64_t> appId = queryInt(db, "PRAGMA application_id");
  std::optional<int64_t> userVersion = queryInt(db, "PRAGMA user_version");
  if (!appId || !userVersion) {
    reason = "its header cannot be read (" + message() + ")";
    return FileState::Refused;
  }
  // A database without a table and with a blank header holds nothing: it is what a first run
  // leaves when it is killed before its first transaction (an empty file, or just the header
  // that choosing the write-ahead log writes).
  if (objects == 0 && *appId == 0 && *userVersion == 0) return FileState::Fresh;
  if (*appId != kApplicationId) {
    reason = "it is an SQLite database of another program";
    return FileState::Refused;
  }
  if (!ourTable || objects != 1) {
    reason = "its schema is not the settings table";
    return FileState::Refused;
  }
  Statement check;
  if (!check.prepare(db, "PRAGMA quick_check") || sqlite3_step(check.get()) != SQLITE_ROW) {
    reason = "it cannot be checked (" + message() + ")";
    return FileState::Refused;
  }
  const unsigned char* verdict = sqlite3_column_text(check.get(), 0);
  std::string v = verdict ? reinterpret_cast<const char*>(verdict) : "";
  if (v != "ok") {
    reason = "it is damaged (" + v + ")";
    return FileState::Refused;
  }
  return FileState::Ours;
}

/// A temporary folder, removed with what is in it.
class ScratchDir {
 public:
  ScratchDir() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "rc-settings-XXXXXX");
    if (!ec && mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// The verdict on a file that a killed process left with a hot journal (or a write-ahead log
/// to recover): SQLite recovers a copy of it, and the copy is inspected. The file itself is
/// only recovered, by the store's own connection, once it has proved to be ours.
FileState inspectRecoveredCopy(const std::filesystem::path& file, std::string& reason) {
  ScratchDir scratch;
  if (scratch.path().empty()) {
    reason = "it needs its journal rolled back, and no temporary folder is there to check it in";
    return FileState::Refused;
  }
  const std::filesystem::path copy = scratch.path() / file.filename();
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal"}) {
    std::filesystem::path from = file.string() + suffix;
    if (!std::filesystem::exists(from, ec)) continue;
    std::filesystem::copy_file(from, copy.string() + suffix, ec);
    if (ec) {
      reason = "it needs its journal rolled back, and it cannot be copied to be checked (" +
               ec.message() + ")";
      return FileState::Refused;
    }
  }
  Connection c;
  if (sqlite3_open_v2(copy.c_str(), &c.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    reason = "it cannot be opened (" + c.message() + ")";
    return FileState::Refused;
  }
  harden(c.db);
  FileState state = inspectWith(c.db, reason);
  if (state == FileState::NeedsRecovery) {
    reason = "its journal cannot be rolled back (" + c.message() + ")";
    return FileState::Refused;
  }
  return state;
}

/// Looks at an existing file through a read-only connection, so that nothing (not even a
/// journal recovery or a checkpoint) can change a file that turns out not to be ours. A
/// read-only look at a database in write-ahead mode may make its empty side files; those are
/// removed again when the file is refused.
FileState inspect(const std::filesystem::path& file, std::string& reason) {
  std::error_code ec;
  const std::filesystem::path wal = file.string() + "-wal";
  const std::filesystem::path shm = file.string() + "-shm";
  const bool hadWal = std::filesystem::exists(wal, ec);
  const bool hadShm = std::filesystem::exists(shm, ec);
  FileState state;
  {
    Connection c;
    if (sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      reason = "it cannot be opened (" + c.message() + ")";
      state = FileState::Refused;
    } else {
      harden(c.db);
      sqlite3_busy_timeout(c.db, kStartBusyTimeoutMs);
      state = inspectWith(c.db, reason);
    }
  }
  if (state == FileState::NeedsRecovery) state = inspectRecoveredCopy(file, reason);
  if (state == FileState::Refused) {
    if (!hadWal && std::filesystem::file_size(wal, ec) == 0 && !ec)
      std::filesystem::remove(wal, ec);
    if (!hadShm) std::filesystem::remove(shm, ec);
  }
  return state;
}

/// "HLevel = 3, MHorse = 1".
std::string listed(const std::map<std::string, int32_t, std::less<>>& values) {
  std::string out;
  for (const auto& [key, value] : values)
    out += (out.empty() ? "" : ", ") + key + " = " + std::to_string(value);
  return out;
}

}  // namespace

struct SqliteSettings::Impl {
  std::filesystem::path path;
  Log* log = nullptr;
  // Declared before the statements, so that they are finalized before it closes.
  Connection connection;
  Statement upsert;
  Statement readAll;
  Statement dataVersion;
  std::map<std::string, int32_t, std::less<>> stored;   // what the file held when last read
  std::map<std::string, int32_t, std::less<>> pending;  // written since, not yet committed
  int64_t seenVersion = -1;  // the file's data version when `stored` was read
  bool refreshed = false;    // the file was looked at since the last commit (in this frame)
  bool failing = false;      // the last commit failed; its line has been written
  bool ended = false;        // the exit-time save has run; the store is closing
  std::chrono::milliseconds exitRetry{2000};

  void error(const std::string& line) const {
    if (log)
      log->error(line);
    else
      std::cerr << "error: " << line << '\n';
  }
  void info(const std::string& line) const {
    if (log)
      log->info(line);
    else
      std::cerr << line << '\n';
  }

  /// Reads every row into `stored`; "" or what went wrong.
  std::string readRows() {
    sqlite3_stmt* rows = readAll.get();
    sqlite3_reset(rows);
    std::map<std::string, int32_t, std::less<>> read;
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
      const char* key = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
      int keyBytes = sqlite3_column_bytes(rows, 0);
      int64_t value = sqlite3_column_int64(rows, 1);
      if (!key) continue;
      std::string k(key, static_cast<size_t>(keyBytes));
      if (sqlite3_column_type(rows, 1) != SQLITE_INTEGER || value < INT32_MIN ||
          value > INT32_MAX) {
        // Only a hand-edited file gets here (the table's check forbids it); the key reads 0.
        error("settings file " + shown(path) + ": the value under \"" + k +
              "\" is not a 32-bit integer; it reads 0");
        continue;
      }
      read[std::move(k)] = static_cast<int32_t>(value);
    }
    std::string failure = rc == SQLITE_DONE ? "" : connection.message();
    sqlite3_reset(rows);
    if (failure.empty()) stored = std::move(read);
    return failure;
  }

  /// Another copy of the game may have committed since the rows were read: then they are read
  /// again, so that reads and the no-change test see the file, not an old copy of it. The file
  /// is looked at once a frame (a look costs about as much as a small commit).
  void refresh() {
    if (refreshed) return;
    refreshed = true;
    sqlite3_stmt* version = dataVersion.get();
    sqlite3_reset(version);
    if (sqlite3_step(version) != SQLITE_ROW) {
      sqlite3_reset(version);
      return;  // the file can't be read now; the rows read last still stand
    }
    int64_t now = sqlite3_column_int64(version, 0);
    sqlite3_reset(version);
    if (now == seenVersion) return;
    if (readRows().empty()) seenVersion = now;
  }

  /// Writes the pending values in one transaction; "" or what went wrong.
  std::string tryCommit() {
    sqlite3* db = connection.db;
    sqlite3_stmt* up = upsert.get();
    if (!exec(db, "BEGIN IMMEDIATE")) return connection.message();
    std::string failure;
    for (const auto& [key, value] : pending) {
      sqlite3_reset(up);
      if (sqlite3_bind_text(up, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) !=
              SQLITE_OK ||
          sqlite3_bind_int(up, 2, value) != SQLITE_OK || sqlite3_step(up) != SQLITE_DONE) {
        failure = connection.message();
        break;
      }
    }
    sqlite3_reset(up);
    sqlite3_clear_bindings(up);
    if (failure.empty() && !exec(db, "COMMIT")) failure = connection.message();
    if (!failure.empty()) {
      if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
      return failure;
    }
    for (auto& [key, value] : pending)
      stored.insert_or_assign(key, value);
    pending.clear();
    return "";
  }
};

SqliteSettings::SqliteSettings() : impl_(std::make_unique<Impl>()) {}

SqliteSettings::~SqliteSettings() {
  if (impl_->ended) return;
  if (std::string unsaved = commitAtExit(); !unsaved.empty()) impl_->error(unsaved);
}

std::unique_ptr<SqliteSettings> SqliteSettings::open(const std::filesystem::path& file,
                                                     std::string& error, Log* log) {
  const std::string where = "settings file " + shown(file);
  auto refuse = [&](const std::string& why) {
    error = where + ": " + why + "; the file was left as it is";
    return nullptr;
  };

  std::error_code ec;
  std::filesystem::path dir = file.parent_path();
  if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      error = where + ": cannot make its folder " + shown(dir) + " (" + ec.message() + ")";
      return nullptr;
    }
  }

  FileState state = FileState::Fresh;
  auto status = std::filesystem::status(file, ec);
  if (std::filesystem::exists(status)) {
    if (!std::filesystem::is_regular_file(status)) return refuse("it is not a regular file");
    std::string reason;
    state = inspect(file, reason);
    if (state == FileState::Refused) return refuse(reason);
  }

  std::unique_ptr<SqliteSettings> store(new SqliteSettings());
  Impl& s = *store->impl_;
  s.path = file;
  s.log = log;
  sqlite3*& db = s.connection.db;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    error = where + ": cannot be opened for writing (" + s.connection.message() + ")";
    s.ended = true;
    return nullptr;
  }
  harden(db);
  // Another copy of the game may be starting or committing right now: wait for it.
  sqlite3_busy_timeout(db, kStartBusyTimeoutMs);
  auto fail = [&](const std::string& what) {
    error = where + ": " + what + " (" + s.connection.message() + ")";
    s.ended = true;
    return nullptr;
  };

  // Write-ahead log, synced at checkpoints and at the last save of a game (synchronous =
  // NORMAL): a commit is atomic at any moment and survives a kill of the process, which is what
  // the game must survive; a power cut may take back the last frames, never more, and never
  // corrupts the file. A sync at every commit (FULL) costs the frame far more for no gain
  // against a kill (see bench/storage_bench.cpp). Where the file system can't share memory the
  // mode stays the rollback journal, which is just as safe.
  if (!execWaiting(db, "PRAGMA journal_mode = WAL", kStartBusyTimeoutMs) ||
      !exec(db, "PRAGMA synchronous = NORMAL"))
    return fail("cannot set up its journal");

  if (state == FileState::Fresh) {
    // One transaction: a kill in the middle leaves an empty file, which is fresh again. Another
    // copy may have set the file up since it was inspected; then it is checked, not made.
    if (!execWaiting(db, "BEGIN IMMEDIATE", kStartBusyTimeoutMs))
      return fail("cannot be set up as a settings store");
    std::optional<int64_t> objects = queryInt(db, "SELECT count(*) FROM sqlite_schema");
    if (!objects) {
      std::string why = s.connection.message();
      exec(db, "ROLLBACK");
      error = where + ": cannot be set up as a settings store (" + why + ")";
      s.ended = true;
      return nullptr;
    }
    if (*objects == 0) {
      const std::string init = std::string(kCreateTable) +
                               "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                               "; PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                               "; COMMIT;";
      if (!exec(db, init.c_str())) {
        std::string why = s.connection.message();
        exec(db, "ROLLBACK");
        error = where + ": cannot be set up as a settings store (" + why + ")";
        s.ended = true;
        return nullptr;
      }
    } else {
      exec(db, "ROLLBACK");
      std::string reason;
      if (inspectWith(db, reason) != FileState::Ours) {
        s.ended = true;
        return refuse(reason.empty() ? "another program made it while the game started" : reason);
      }
    }
  }

  if (!s.readAll.prepare(db, "SELECT key, value FROM settings") ||
      !s.dataVersion.prepare(db, "PRAGMA data_version"))
    return fail("cannot be read");
  if (std::string failure = s.readRows(); !failure.empty()) {
    error = where + ": cannot be read (" + failure + ")";
    s.ended = true;
    return nullptr;
  }
  if (auto version = queryInt(db, "PRAGMA data_version")) s.seenVersion = *version;

  if (!s.upsert.prepare(db,
                        "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                        "ON CONFLICT (key) DO UPDATE SET value = excluded.value"))
    return fail("cannot prepare its writes");
  sqlite3_busy_timeout(db, kFrameBusyTimeoutMs);
  return store;
}

int32_t SqliteSettings::getInt(std::string_view key) {
  if (auto p = impl_->pending.find(key); p != impl_->pending.end()) return p->second;
  impl_->refresh();
  auto it = impl_->stored.find(key);
  return it == impl_->stored.end() ? 0 : it->second;
}

std::map<std::string, int32_t, std::less<>> SqliteSettings::entries() {
  impl_->refresh();
  std::map<std::string, int32_t, std::less<>> all = impl_->stored;
  for (const auto& [key, value] : impl_->pending)
    all[key] = value;
  return all;
}

void SqliteSettings::setInt(std::string_view key, int32_t value) {
  // Writing back what the file already holds is no change: a component that writes a key
  // every frame must not cost a transaction (and a sync) every frame. What the file holds is
  // checked, not remembered: another copy of the game may have written the key since.
  Impl& s = *impl_;
  auto p = s.pending.find(key);
  auto it = s.stored.find(key);
  if (it != s.stored.end() && it->second == value) {
    s.refresh();
    it = s.stored.find(key);
  }
  if (it != s.stored.end() && it->second == value) {
    if (p != s.pending.end()) s.pending.erase(p);
    return;
  }
  if (p == s.pending.end())
    s.pending.emplace(std::string(key), value);
  else
    p->second = value;
}

void SqliteSettings::commit() {
  Impl& s = *impl_;
  s.refreshed = false;
  if (s.pending.empty() || !s.connection.db) return;
  std::string failure = s.tryCommit();
  if (failure.empty()) {
    if (s.failing) s.info("settings saved to " + shown(s.path) + " again");
    s.failing = false;
    return;
  }
  // One line per run of failures, not one a frame; the writes are retried every commit.
  if (!s.failing)
    s.error("settings not saved to " + shown(s.path) + " (" + failure + "); " +
            std::to_string(s.pending.size()) + " changed keys are kept and saved later");
  s.failing = true;
}

std::string SqliteSettings::commitAtExit() {
  Impl& s = *impl_;
  s.ended = true;
  if (s.pending.empty() || !s.connection.db) return "";
  sqlite3* db = s.connection.db;
  // The last save of a game is synced, so that even a power cut right after keeps it.
  exec(db, "PRAGMA synchronous = FULL");
  sqlite3_busy_timeout(db, kExitBusyTimeoutMs);
  const auto deadline = std::chrono::steady_clock::now() + s.exitRetry;
  std::string failure;
  while (true) {
    failure = s.tryCommit();
    if (failure.empty()) {
      if (s.failing) s.info("settings saved to " + shown(s.path) + " again");
      s.failing = false;
      return "";
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    // A busy file was waited for above; a full disk or a lost folder gets a moment to clear.
    int code = sqlite3_errcode(db);
    if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "settings file " + shown(s.path) + ": progress not saved when the game ended (" + failure +
         "): " + listed(s.pending);
}

void SqliteSettings::setExitRetryTime(std::chrono::milliseconds time) {
  impl_->exitRetry = time;
}

const std::filesystem::path& SqliteSettings::path() const {
  return impl_->path;
}

size_t SqliteSettings::pendingCount() const {
  return impl_->pending.size();
}

std::filesystem::path defaultDataDir() {
  // Relative values of XDG_DATA_HOME are to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / "ranch-courier";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  }
  if (!home || !*home) return {};
  return std::filesystem::path(home) / ".local" / "share" / "ranch-courier";
}

}  // namespace engine
