#include "platform/storage/sqlite_settings.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <system_error>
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
// A commit never blocks the frame for long: when another process holds the file, the writes
// stay pending and the next frame tries again.
constexpr int kBusyTimeoutMs = 10;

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

/// Runs a pragma or query that yields one integer; nullopt on failure.
std::optional<int64_t> queryInt(sqlite3* db, const char* sql) {
  Statement s;
  if (!s.prepare(db, sql) || sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(s.get(), 0);
}

enum class FileState { Fresh, Ours, Refused };

/// The verdict on an existing file, read through `c`.
FileState inspectWith(Connection& c, const std::filesystem::path& file, std::string& reason) {
  if (sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    reason = "it cannot be opened (" + c.message() + ")";
    return FileState::Refused;
  }
  sqlite3_db_config(c.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(c.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

  Statement schema;
  if (!schema.prepare(c.db, "SELECT type, name, sql FROM sqlite_schema")) {
    int code = sqlite3_errcode(c.db);
    reason = code == SQLITE_NOTADB ? std::string("it is not an SQLite database")
                                   : "its schema cannot be read (" + c.message() + ")";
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
    reason = sqlite3_errcode(c.db) == SQLITE_NOTADB
                 ? std::string("it is not an SQLite database")
                 : "its schema cannot be read (" + c.message() + ")";
    return FileState::Refused;
  }

  std::optional<int64_t> appId = queryInt(c.db, "PRAGMA application_id");
  std::optional<int64_t> userVersion = queryInt(c.db, "PRAGMA user_version");
  if (!appId || !userVersion) {
    reason = "its header cannot be read (" + c.message() + ")";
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
  if (!check.prepare(c.db, "PRAGMA quick_check") || sqlite3_step(check.get()) != SQLITE_ROW) {
    reason = "it cannot be checked (" + c.message() + ")";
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
    state = inspectWith(c, file, reason);
  }
  if (state == FileState::Refused) {
    if (!hadWal && std::filesystem::file_size(wal, ec) == 0 && !ec)
      std::filesystem::remove(wal, ec);
    if (!hadShm) std::filesystem::remove(shm, ec);
  }
  return state;
}

}  // namespace

struct SqliteSettings::Impl {
  std::filesystem::path path;
  Log* log = nullptr;
  // Declared before the statement, so that the statement is finalized before it closes.
  Connection connection;
  Statement upsert;
  std::map<std::string, int32_t, std::less<>> stored;   // what the file holds
  std::map<std::string, int32_t, std::less<>> pending;  // written since, not yet committed
  bool failing = false;  // the last commit failed; its line has been written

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
};

SqliteSettings::SqliteSettings() : impl_(std::make_unique<Impl>()) {}

SqliteSettings::~SqliteSettings() {
  commit();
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
    return nullptr;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  // Write-ahead log with a sync at every commit: a commit is atomic and durable, and a kill
  // at any moment leaves the last committed frame. Where the file system can't share memory
  // the mode stays the rollback journal, which is just as safe (only slower).
  if (!exec(db, "PRAGMA journal_mode = WAL") || !exec(db, "PRAGMA synchronous = FULL")) {
    error = where + ": cannot set up its journal (" + s.connection.message() + ")";
    return nullptr;
  }

  if (state == FileState::Fresh) {
    // One transaction: a kill in the middle leaves an empty file, which is fresh again.
    const std::string init = std::string("BEGIN IMMEDIATE; ") + kCreateTable +
                             "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                             "; COMMIT;";
    if (!exec(db, init.c_str())) {
      std::string why = s.connection.message();
      exec(db, "ROLLBACK");
      error = where + ": cannot be set up as a settings store (" + why + ")";
      return nullptr;
    }
  }

  Statement rows;
  if (!rows.prepare(db, "SELECT key, value FROM settings")) {
    error = where + ": cannot be read (" + s.connection.message() + ")";
    return nullptr;
  }
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
    int keyBytes = sqlite3_column_bytes(rows.get(), 0);
    int64_t value = sqlite3_column_int64(rows.get(), 1);
    if (!key) continue;
    std::string k(key, static_cast<size_t>(keyBytes));
    if (sqlite3_column_type(rows.get(), 1) != SQLITE_INTEGER || value < INT32_MIN ||
        value > INT32_MAX) {
      // Only a hand-edited file gets here (the table's check forbids it); the key reads 0.
      s.error(where + ": the value under \"" + k + "\" is not a 32-bit integer; it reads 0");
      continue;
    }
    s.stored[std::move(k)] = static_cast<int32_t>(value);
  }
  if (rc != SQLITE_DONE) {
    error = where + ": cannot be read (" + s.connection.message() + ")";
    return nullptr;
  }

  if (!s.upsert.prepare(db,
                        "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                        "ON CONFLICT (key) DO UPDATE SET value = excluded.value")) {
    error = where + ": cannot prepare its writes (" + s.connection.message() + ")";
    return nullptr;
  }
  return store;
}

int32_t SqliteSettings::getInt(std::string_view key) {
  if (auto p = impl_->pending.find(key); p != impl_->pending.end()) return p->second;
  auto it = impl_->stored.find(key);
  return it == impl_->stored.end() ? 0 : it->second;
}

void SqliteSettings::setInt(std::string_view key, int32_t value) {
  // Writing back what the file already holds is no change: a component that writes a key
  // every frame must not cost a transaction (and a sync) every frame.
  auto it = impl_->stored.find(key);
  auto p = impl_->pending.find(key);
  if (it != impl_->stored.end() && it->second == value) {
    if (p != impl_->pending.end()) impl_->pending.erase(p);
    return;
  }
  if (p == impl_->pending.end())
    impl_->pending.emplace(std::string(key), value);
  else
    p->second = value;
}

void SqliteSettings::commit() {
  Impl& s = *impl_;
  if (s.pending.empty() || !s.connection.db) return;
  sqlite3* db = s.connection.db;
  sqlite3_stmt* up = s.upsert.get();

  std::string failure;
  if (!exec(db, "BEGIN IMMEDIATE")) {
    failure = s.connection.message();
  } else {
    for (const auto& [key, value] : s.pending) {
      sqlite3_reset(up);
      if (sqlite3_bind_text(up, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) !=
              SQLITE_OK ||
          sqlite3_bind_int(up, 2, value) != SQLITE_OK || sqlite3_step(up) != SQLITE_DONE) {
        failure = s.connection.message();
        break;
      }
    }
    sqlite3_reset(up);
    sqlite3_clear_bindings(up);
    if (failure.empty() && !exec(db, "COMMIT")) failure = s.connection.message();
    if (!failure.empty() && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
  }

  if (failure.empty()) {
    for (auto& [key, value] : s.pending)
      s.stored.insert_or_assign(key, value);
    s.pending.clear();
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
