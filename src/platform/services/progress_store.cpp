/*
 * Keeps typed values by key in memory and saves them to a SQLite file. Open checks the file, loads
 * its rows into the table and keeps a connection with prepared statements. Set changes just the
 * table and lists the entry as dirty; a flush writes the dirty entries in one transaction and
 * clears the marks after the commit. Without a connection, which is the case before Open and after
 * an Open that returned false, reading and setting still work but each flush returns false.
 */
#include "platform/services/progress_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>  // access

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

namespace zorv {

namespace fs = std::filesystem;

namespace {

// Stored in the file as user_version. Load treats any other non-zero version as damage, so raising
// this number without teaching Load the old format would move existing stores aside and start
// empty ones.
constexpr int kFormatVersion = 1;
// How long SQLite waits for another connection's lock while loading and in point and final
// flushes. Frame flushes do not wait.
constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kUpsertSql = "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)";
// SQLite keeps these next to the database; they belong to it and move with it.
constexpr std::array<const char*, 3> kSideFileSuffixes = {"-wal", "-shm", "-journal"};

struct DbCloser {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A damaged file is moved aside and replaced; any other failure leaves the file alone.
enum class Failure { None, Damaged, Unavailable, ReadOnly };

struct Outcome {
  Failure failure = Failure::None;
  std::string reason;
  [[nodiscard]] bool Ok() const { return failure == Failure::None; }
};

// Extended codes carry the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT, so it counts as damage. Codes outside the three listed, such as busy
// or I/O errors, must not, because Open moves a damaged file away. The message is copied here
// since the next SQLite call may replace it.
[[nodiscard]] Outcome FromSqlite(sqlite3* db, int rc) {
  const int primary = rc & 0xff;
  const bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
  return {damaged ? Failure::Damaged : Failure::Unavailable, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// Runs one statement and hands each row to onRow; text after the first statement is ignored. The
// row is valid just during the call, so onRow has to copy what it keeps. Rows seen before an error
// have already been delivered when the failure is returned.
template <class OnRow>
[[nodiscard]] Outcome ForEachRow(sqlite3* db, const char* sql, OnRow&& onRow) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Statement statement(raw);
  if (rc != SQLITE_OK) return FromSqlite(db, rc);
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) onRow(raw);
  if (rc != SQLITE_DONE) return FromSqlite(db, rc);
  return {};
}

// Unlike ForEachRow this runs several statements separated by semicolons, and drops any rows they
// return.
[[nodiscard]] Outcome Exec(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? Outcome{} : FromSqlite(db, rc);
}

// For statements kept as long as the connection, which the PERSISTENT flag tells SQLite. On
// failure out ends up empty.
[[nodiscard]] Outcome Prepare(sqlite3* db, const char* sql, Statement& out) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out.reset(raw);
  return rc == SQLITE_OK ? Outcome{} : FromSqlite(db, rc);
}

// The text is asked for before the size because that call may convert the column, and the size
// must be that of the converted UTF-8. Taking the size from SQLite also keeps embedded zero bytes.
// NULL gives an empty string.
[[nodiscard]] std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

// Turns one stored row back into a value; false for rows this version does not understand.
[[nodiscard]] bool DecodeRow(sqlite3_stmt* row, std::string& key, StoreValue& value) {
  const int keyType = sqlite3_column_type(row, 0);
  if (keyType != SQLITE_TEXT && keyType != SQLITE_BLOB) return false;
  // Both types are read before ColumnText touches the columns, because SQLite leaves a column's
  // type undefined after a conversion.
  const int valueType = sqlite3_column_type(row, 2);
  switch (sqlite3_column_int64(row, 1)) {
    case static_cast<int>(StoreValue::Kind::Int): {
      if (valueType != SQLITE_INTEGER) return false;
      const sqlite3_int64 v = sqlite3_column_int64(row, 2);
      // A plain cast would turn 2147483648 into a negative number, so such a row is refused
      // instead.
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        return false;
      }
      value = StoreValue::Int(static_cast<int32_t>(v));
      break;
    }
    case static_cast<int>(StoreValue::Kind::Float):
      // SQLite stores NaN as NULL.
      if (valueType == SQLITE_NULL) {
        value = StoreValue::Float(std::numeric_limits<float>::quiet_NaN());
      } else if (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER) {
        value = StoreValue::Float(static_cast<float>(sqlite3_column_double(row, 2)));
      } else {
        return false;
      }
      break;
    case static_cast<int>(StoreValue::Kind::String):
      if (valueType != SQLITE_TEXT && valueType != SQLITE_BLOB) return false;
      value = StoreValue::String(ColumnText(row, 2));
      break;
    default: return false;
  }
  // Read last, so a refused row leaves key and value as they were.
  key = ColumnText(row, 0);
  return true;
}

// Sixteen characters, from the year down to the second and a closing Z. Two calls within one
// second give the same text, which is why MoveAside also numbers its names.
[[nodiscard]] std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::array<char, 32> text{};
  const std::size_t size = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &utc);
  return std::string(text.data(), size);
}

// file:PATH?immutable=1, with the characters a URI gives meaning to escaped.
[[nodiscard]] std::string ImmutableUri(const fs::path& file) {
  std::string uri = "file:";
  for (const char c : fs::absolute(file).string()) {
    // '%' has to be escaped as well, or a path that already contains "%23" would be decoded into
    // another name. '#' is 0x23, so its halves 2 and 3 give "%23" and "a#1" becomes "a%231".
    if (c == '%' || c == '?' || c == '#') {
      constexpr char kHex[] = "0123456789ABCDEF";
      const auto b = static_cast<unsigned char>(c);
      uri += '%';
      uri += kHex[b >> 4];
      uri += kHex[b & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// Appends to the file name itself, without a path separator: "x.db" and "-wal" give "x.db-wal".
[[nodiscard]] fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
  fs::path result = file;
  result += suffix;
  return result;
}

// Looks at a link itself, so a dangling link exists. A path that cannot be examined also counts as
// existing, since only a clear "not found" gives false.
[[nodiscard]] bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Renames the file and its side files to <file>.corrupt-<stamp>; the side files keep SQLite's
// own suffixes so the moved set still opens as one database. Never overwrites an older copy.
[[nodiscard]] bool MoveAside(const fs::path& file, fs::path& aside, std::string& error) {
  const std::string base = ".corrupt-" + UtcStamp();
  aside = WithSuffix(file, base);
  // rename would silently replace an existing target, so a free name is looked for first: the
  // plain stamp, then "-2", "-3" and so on. A lone "-wal" also blocks a name, because SQLite would
  // take it for part of the moved database.
  for (int n = 2; Exists(aside) || Exists(WithSuffix(aside, "-wal")); ++n) {
    aside = WithSuffix(file, base + "-" + std::to_string(n));
  }
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (ec) {
    error = "cannot move it to " + aside.string() + ": " + ec.message();
    return false;
  }
  for (const char* suffix : kSideFileSuffixes) {
    const fs::path side = WithSuffix(file, suffix);
    // Which side files exist depends on the journal mode and on how the last session ended, so a
    // missing one is no error.
    if (!Exists(side)) continue;
    // A leftover side file would be replayed into the fresh store, so this must succeed too.
    fs::rename(side, WithSuffix(aside, suffix), ec);
    if (ec) {
      error = "cannot move " + side.string() + " aside: " + ec.message();
      return false;
    }
  }
  return true;
}

// A session that could only read the store leaves SQLite's side files behind with the store's
// mode of that time, read-only, and every later session would play and then fail to save. The
// -shm is shared memory that the next opener rebuilds, so it goes; the -wal holds commits, so it
// is copied into a file with the store's mode. The save folder's lock keeps any other process
// from having them open.
[[nodiscard]] bool RecoverSideFiles(const fs::path& file, std::string& error) {
  const fs::path shm = WithSuffix(file, "-shm");
  std::error_code ec;
  if (Exists(shm) && access(shm.c_str(), W_OK) != 0 && !fs::remove(shm, ec)) {
    error = "cannot remove the read-only " + shm.string() + ": " + ec.message();
    return false;
  }
  const fs::path wal = WithSuffix(file, "-wal");
  if (!Exists(wal) || access(wal.c_str(), W_OK) == 0) return true;
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return true;  // Open says what is wrong with the store
  // A copy left by an interrupted attempt is deleted first, because O_EXCL below refuses an
  // existing file.
  const fs::path copy = WithSuffix(file, "-wal.recover");
  (void)fs::remove(copy, ec);
  const int in = open(wal.c_str(), O_RDONLY | O_CLOEXEC);
  // The mask keeps the store's read and write bits and drops the file type and execute bits:
  // 0100644 & 0666 is 0644. The umask may clear more.
  const int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0666);
  bool copied = in >= 0 && out >= 0;
  std::array<char, std::size_t{64} * 1024> buffer{};
  // A read of 0 bytes is the end of the file and leaves copied true. A read error or a short write
  // makes it false, so a partial copy does not replace the -wal.
  for (ssize_t n = 0; copied && (n = read(in, buffer.data(), buffer.size())) != 0;) {
    copied = n > 0 && write(out, buffer.data(), static_cast<std::size_t>(n)) == n;
  }
  const int reason = errno;
  // The commits must reach the disk before the rename below replaces the file that still holds
  // them.
  copied = copied && fsync(out) == 0;
  if (in >= 0) close(in);
  // close stands before && so that the descriptor is closed even when the copy has failed; its own
  // failure also counts.
  if (out >= 0) copied = close(out) == 0 && copied;
  // rename swaps the copy in as one step, so the -wal is either the old file or the full copy. It
  // needs write access to the folder, not to the old file, and Open has checked the folder before
  // coming here.
  if (!copied || rename(copy.c_str(), wal.c_str()) != 0) {
    error = "cannot replace the read-only " + wal.string() + ": " + std::strerror(copied ? errno : reason);
    (void)fs::remove(copy, ec);
    return false;
  }
  return true;
}

}  // namespace

StoreValue StoreValue::Int(int32_t v) {
  StoreValue value;
  value.kind = Kind::Int;
  value.i = v;
  return value;
}

StoreValue StoreValue::Float(float v) {
  StoreValue value;
  value.kind = Kind::Float;
  value.f = v;
  return value;
}

StoreValue StoreValue::String(std::string_view v) {
  StoreValue value;
  value.kind = Kind::String;
  value.s = v;
  return value;
}

// to_chars ignores the locale and writes a float in the shortest form that reads back as the same
// float, so 0.1f gives "0.1". It adds no terminating zero; result.ptr marks the end.
std::string StoreValue::ToText() const {
  std::array<char, 64> text{};
  std::to_chars_result result{};
  switch (kind) {
    case Kind::Int: result = std::to_chars(text.data(), text.data() + text.size(), i); break;
    case Kind::Float: result = std::to_chars(text.data(), text.data() + text.size(), f); break;
    case Kind::String: return s;
  }
  return std::string(text.data(), result.ptr);
}

bool StoreValue::operator==(const StoreValue& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::Int: return i == other.i;
    case Kind::Float:
      // A stored NaN is the same value when read back.
      return f == other.f || (std::isnan(f) && std::isnan(other.f));
    case Kind::String: return s == other.s;
  }
  return false;
}

// One open database with the statements Flush needs and the rows just read, which Open moves into
// the table. A read-only load leaves the statements empty, so such a connection must not be kept
// for flushing.
struct ProgressStore::Connection {
  // Declared before the statements so that it is destroyed after them: they are finalized first,
  // and the close can then really release the file.
  Db db;
  Statement begin;
  Statement commit;
  Statement rollback;
  Statement upsert;
  std::vector<std::pair<std::string, StoreValue>> loaded;
  std::size_t skippedRows = 0;

  // Opens, checks and loads the file; on failure the caller drops this connection. A
  // read-only load only reads: nothing is created, converted or prepared for writing.
  [[nodiscard]] Outcome Load(const fs::path& file, bool onlyRead = false) {
    sqlite3* raw = nullptr;
    int rc = SQLITE_OK;
    if (onlyRead) {
      rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
      // Opening alone does not read the file, so this query, which needs the schema, shows whether
      // it can be read this way.
      if (rc == SQLITE_OK) rc = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        // A WAL store read where its -shm cannot be made: read the main file as it stands.
        sqlite3_close_v2(raw);
        raw = nullptr;
        rc = sqlite3_open_v2(ImmutableUri(file).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
      }
    } else {
      rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    // Taken over before rc is checked, because SQLite usually returns a handle even when opening
    // fails. That handle holds the error text and must be closed.
    db.reset(raw);
    if (rc != SQLITE_OK) return FromSqlite(raw, rc);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // Closing normally checkpoints and deletes the -wal; a file that fails the checks below
    // must be moved aside exactly as found, so that waits until it passes.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // SQLite may open a file read-only although write access was asked for. Reporting it as
    // ReadOnly makes Open load again in read-only mode.
    if (!onlyRead && sqlite3_db_readonly(raw, "main") == 1) {
      return {Failure::ReadOnly, "the file is read-only"};
    }

    int version = 0;
    Outcome outcome =
        ForEachRow(raw, "PRAGMA user_version", [&](sqlite3_stmt* row) { version = sqlite3_column_int(row, 0); });
    if (!outcome.Ok()) return outcome;
    // A new database has user_version 0, so 0 passes here and gets its number further down.
    if (version != 0 && version != kFormatVersion) {
      return {Failure::Damaged, "unknown format version " + std::to_string(version)};
    }

    bool hasPrefs = false;
    bool hasOtherTables = false;
    // Tables whose names start with "sqlite_" are SQLite's own. The underscore is escaped because
    // in LIKE it would match any character. A file with no tables at all passes as a new store;
    // prefs beside other tables passes too.
    outcome =
        ForEachRow(raw,
                   "SELECT name FROM sqlite_master WHERE type = 'table' "
                   "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                   [&](sqlite3_stmt* row) { (ColumnText(row, 0) == "prefs" ? hasPrefs : hasOtherTables) = true; });
    if (!outcome.Ok()) return outcome;
    if (!hasPrefs && hasOtherTables) {
      return {Failure::Damaged, "it holds another program's tables"};
    }
    if (hasPrefs) {
      int known = 0;
      int unknown = 0;
      bool keyIsPrimary = false;
      // In table_info, column 1 is the name and column 5 is non-zero for a primary key column. The
      // layout passes with exactly key, kind and value, and key in the primary key, without which
      // INSERT OR REPLACE would add a second row instead of replacing the first.
      outcome = ForEachRow(raw, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* row) {
        const std::string name = ColumnText(row, 1);
        if (name == "key") keyIsPrimary = sqlite3_column_int(row, 5) != 0;
        (name == "key" || name == "kind" || name == "value" ? known : unknown) += 1;
      });
      if (!outcome.Ok()) return outcome;
      if (known != 3 || unknown != 0 || !keyIsPrimary) {
        return {Failure::Damaged, "its prefs table has an unknown layout"};
      }
    }

    std::string check;
    // quick_check gives a single row "ok" or one row per problem; the first is enough for the
    // message.
    outcome = ForEachRow(raw, "PRAGMA quick_check", [&](sqlite3_stmt* row) {
      if (check.empty()) check = ColumnText(row, 0);
    });
    if (!outcome.Ok()) return outcome;
    if (check != "ok") return {Failure::Damaged, "integrity check failed: " + check};
    // The file has passed, so closing may checkpoint and tidy up the -wal again.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (onlyRead) return hasPrefs ? LoadRows(raw) : Outcome{};

    // WAL: a killed process keeps every committed flush and never tears the file.
    // NORMAL skips the fsync per commit; only power loss could drop the last flushes.
    if (outcome = Exec(raw, "PRAGMA journal_mode = WAL"); !outcome.Ok()) return outcome;
    if (outcome = Exec(raw, "PRAGMA synchronous = NORMAL"); !outcome.Ok()) return outcome;
    // True for a new file and for one whose prefs table exists but was not given a version; IF NOT
    // EXISTS leaves that table's rows alone.
    if (!hasPrefs || version != kFormatVersion) {
      // Table and version go into one transaction, so a process killed here leaves both or
      // neither.
      const std::string create = std::string("BEGIN IMMEDIATE; ") + kCreateSql +
                                 "; PRAGMA user_version = " + std::to_string(kFormatVersion) + "; COMMIT";
      outcome = Exec(raw, create.c_str());
      if (!outcome.Ok()) {
        // A failure after BEGIN leaves the transaction open. If BEGIN itself failed, this fails
        // too and is ignored; outcome already holds the first error.
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        return outcome;
      }
    }

    // Prepared after the table is sure to exist, since the upsert cannot be compiled without it.
    // IMMEDIATE takes the write lock at BEGIN, so a lock held by another connection shows up
    // before any row is written.
    if (outcome = Prepare(raw, "BEGIN IMMEDIATE", begin); !outcome.Ok()) return outcome;
    if (outcome = Prepare(raw, "COMMIT", commit); !outcome.Ok()) return outcome;
    if (outcome = Prepare(raw, "ROLLBACK", rollback); !outcome.Ok()) return outcome;
    if (outcome = Prepare(raw, kUpsertSql, upsert); !outcome.Ok()) return outcome;
    return LoadRows(raw);
  }

  // Rows go into loaded, not into the table, so a load that fails midway changes no progress in
  // memory. Skipped rows are counted and stay in the file.
  [[nodiscard]] Outcome LoadRows(sqlite3* raw) {
    return ForEachRow(raw, "SELECT key, kind, value FROM prefs", [&](sqlite3_stmt* row) {
      std::string key;
      StoreValue value;
      if (DecodeRow(row, key, value)) {
        loaded.emplace_back(std::move(key), std::move(value));
      } else {
        ++skippedRows;
      }
    });
  }
};

// Defaulted here because destroying the connection pointer needs the full Connection type.
ProgressStore::ProgressStore() = default;
ProgressStore::~ProgressStore() = default;

bool ProgressStore::Open(const fs::path& file) {
  // The old connection closes without a flush. Changes not yet saved stay dirty in the table and
  // go to the new file on its first flush.
  connection.reset();
  flushFailing = false;
  filePath = file;
  const std::string name = file.string();
  auto keepInMemory = [&](const std::string& reason) {
    Report("progress store: cannot open " + name + ": " + reason + "; progress is kept in memory only");
    return false;
  };

  readOnly = false;
  replacedDamaged = false;
  std::error_code ec;
  // A bare file name has an empty parent path, which create_directories must not be given.
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      return keepInMemory("cannot create folder " + file.parent_path().string() + ": " + ec.message());
    }
  }

  // Saved progress in a place that cannot be written is still the player's progress.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const bool exists = Exists(file);
  // The folder counts too, because SQLite creates its side files there: a writable file in a
  // read-only folder is still loaded read-only. A file that does not exist yet takes the normal
  // path and is created.
  bool loadReadOnly = exists && (access(file.c_str(), W_OK) != 0 || access(folder.c_str(), W_OK) != 0);
  if (!loadReadOnly && exists) {
    std::string sideError;
    if (!RecoverSideFiles(file, sideError)) return keepInMemory(sideError);
  }
  auto fresh = std::make_unique<Connection>();
  Outcome outcome = fresh->Load(file, loadReadOnly);
  if (outcome.failure == Failure::ReadOnly) {
    loadReadOnly = true;
    fresh = std::make_unique<Connection>();
    outcome = fresh->Load(file, true);
  }
  if (loadReadOnly) {
    // A file that cannot be written is not moved aside either, so a damaged one stays where it is.
    if (outcome.failure == Failure::Damaged)
      return keepInMemory("it is damaged (" + outcome.reason + ") and read-only");
    if (!outcome.Ok()) return keepInMemory(outcome.reason);
    // Entries already in the table win over the file.
    for (auto& [key, value] : fresh->loaded) {
      if (table.find(key) == table.end()) table.emplace(std::move(key), Slot{std::move(value), false});
    }
    readOnly = true;
    Report("progress from " + name + " loaded read-only; this session will not be saved");
    // False although the values were loaded: no connection is kept, so nothing can be saved.
    // readOnly tells this case from a store that failed to load.
    return false;
  }
  if (outcome.failure == Failure::Damaged) {
    fresh.reset();  // the file must be closed before it can move
    fs::path aside;
    std::string moveError;
    if (!MoveAside(file, aside, moveError)) {
      return keepInMemory("it is damaged (" + outcome.reason + ") and " + moveError);
    }
    Report("progress store: " + name + " is damaged or not a progress store (" + outcome.reason + "); moved it to " +
           aside.string() + " and started a fresh store");
    replacedDamaged = true;
    fresh = std::make_unique<Connection>();
    // The file and its side files are gone from this name, so Load now creates an empty store. If
    // that fails as well, the next check falls back to memory.
    outcome = fresh->Load(file);
  }
  if (!outcome.Ok()) return keepInMemory(outcome.reason);
  if (fresh->skippedRows > 0) {
    Report("progress store: skipped " + std::to_string(fresh->skippedRows) +
           " stored value(s) of unknown kind or bad shape in " + name);
  }

  // Values of a previously open file go; unsaved changes stay and win over the file.
  for (auto it = table.begin(); it != table.end();) {
    it = it->second.dirty ? std::next(it) : table.erase(it);
  }
  // With a dirty "level" of 7 in memory and 5 in the file, the table keeps 7 and the next flush
  // writes it over the 5.
  for (auto& [key, value] : fresh->loaded) {
    if (table.find(key) == table.end()) table.emplace(std::move(key), Slot{std::move(value), false});
  }
  fresh->loaded = {};
  // Set last, so every earlier return leaves the store without a connection.
  connection = std::move(fresh);
  return true;
}

bool ProgressStore::IsPersistent() const noexcept { return connection != nullptr; }

// The pointer leads into the table: a later Set of the key changes what it shows, and a new Open
// may erase the entry.
const StoreValue* ProgressStore::Find(std::string_view key) const {
  const auto it = table.find(key);
  return it != table.end() ? &it->second.value : nullptr;
}

// The getters do not convert. A key holding a Float gives def here, although HasKey says true for
// it.
int32_t ProgressStore::GetInt(std::string_view key, int32_t def) const {
  const StoreValue* value = Find(key);
  return value != nullptr && value->kind == StoreValue::Kind::Int ? value->i : def;
}

float ProgressStore::GetFloat(std::string_view key, float def) const {
  const StoreValue* value = Find(key);
  return value != nullptr && value->kind == StoreValue::Kind::Float ? value->f : def;
}

std::string ProgressStore::GetString(std::string_view key, std::string_view def) const {
  const StoreValue* value = Find(key);
  return value != nullptr && value->kind == StoreValue::Kind::String ? value->s : std::string(def);
}

bool ProgressStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void ProgressStore::SetInt(std::string_view key, int32_t v) { Set(key, StoreValue::Int(v)); }
void ProgressStore::SetFloat(std::string_view key, float v) { Set(key, StoreValue::Float(v)); }
void ProgressStore::SetString(std::string_view key, std::string_view v) { Set(key, StoreValue::String(v)); }

// The dirty flag puts a key in dirtyKeys once, so setting it three times between flushes writes
// one row with the last value. Setting an equal value still marks it dirty.
void ProgressStore::Set(std::string_view key, StoreValue value) {
  auto it = table.find(key);
  if (it == table.end()) it = table.emplace(std::string(key), Slot{}).first;
  it->second.value = std::move(value);
  if (!it->second.dirty) {
    it->second.dirty = true;
    // Kept across later insertions, so Table has to be a container whose entries do not move in
    // memory.
    dirtyKeys.push_back(&*it);
  }
  // Called last, when the table and the dirty list already hold the change.
  if (onSet) onSet(it->first, it->second.value);
}

bool ProgressStore::Flush() { return Flush(FlushKind::Point); }

bool ProgressStore::FinalFlush() { return Flush(FlushKind::Final); }

bool ProgressStore::FrameFlush() { return Flush(FlushKind::Frame); }

// The three kinds write the same rows. A frame flush gives up at once on a locked database, the
// other two wait, and a failed final flush names what is lost. With nothing dirty the result is
// true without touching the file.
bool ProgressStore::Flush(FlushKind kind) {
  if (!connection) return false;  // Open already reported why
  if (dirtyKeys.empty()) return true;
  const bool final = kind == FlushKind::Final;
  Connection& c = *connection;
  // The timeout belongs to the connection and would otherwise carry over from the flush before.
  sqlite3_busy_timeout(c.db.get(), kind == FlushKind::Frame ? 0 : kBusyTimeoutMs);
  // Resetting right after the step makes the statement ready for its next use and ends its hold on
  // the database.
  auto step = [](sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc;
  };
  auto fail = [&] {
    // Read before the rollback, which would replace the message.
    const std::string reason = sqlite3_errmsg(c.db.get());
    // Autocommit is off just while a transaction is open. After a failed BEGIN there is none, and
    // on some errors SQLite has already rolled back by itself.
    if (sqlite3_get_autocommit(c.db.get()) == 0) step(c.rollback.get());
    if (final) {
      std::string keys;
      constexpr std::size_t kNamed = 8;
      // Ten unsaved keys are reported as the first eight followed by "and 2 more".
      for (std::size_t i = 0; i < dirtyKeys.size() && i < kNamed; ++i) keys += (i ? ", " : "") + dirtyKeys[i]->first;
      if (dirtyKeys.size() > kNamed) keys += " and " + std::to_string(dirtyKeys.size() - kNamed) + " more";
      Report("progress store: cannot save progress to " + filePath.string() + ": " + reason +
             "; not saved: " + std::to_string(dirtyKeys.size()) + " changed value(s) (" + keys + ")");
    } else if (!flushFailing) {
      Report("progress store: cannot save progress to " + filePath.string() + ": " + reason +
             "; will retry on the next flush");
    }
    // Silences repeated reports from later point and frame flushes until one succeeds or Open runs
    // again. The dirty marks are untouched, so the next flush tries the same entries.
    flushFailing = true;
    return false;
  };

  if (step(c.begin.get()) != SQLITE_DONE) return fail();
  sqlite3_stmt* upsert = c.upsert.get();
  for (const Table::value_type* entry : dirtyKeys) {
    const std::string& key = entry->first;
    const StoreValue& value = entry->second.value;
    // SQLITE_STATIC makes SQLite use the table's bytes without a copy, so the entry must not
    // change before the step below is done.
    sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    // The number of the kind is what the file stores and DecodeRow reads back, so existing kinds
    // must keep their numbers.
    sqlite3_bind_int(upsert, 2, static_cast<int>(value.kind));
    switch (value.kind) {
      case StoreValue::Kind::Int: sqlite3_bind_int(upsert, 3, value.i); break;
      // Each float fits a double exactly, so DecodeRow's cast back gives the same float.
      case StoreValue::Kind::Float: sqlite3_bind_double(upsert, 3, static_cast<double>(value.f)); break;
      case StoreValue::Kind::String:
        sqlite3_bind_text64(upsert, 3, value.s.data(), value.s.size(), SQLITE_STATIC, SQLITE_UTF8);
        break;
    }
    const int rc = step(upsert);
    sqlite3_clear_bindings(upsert);  // the bound text is not ours to keep
    if (rc != SQLITE_DONE) return fail();
  }
  if (step(c.commit.get()) != SQLITE_DONE) return fail();

  // Cleared after the commit and not row by row, since a failure midway rolls back the rows
  // already written.
  for (Table::value_type* entry : dirtyKeys) entry->second.dirty = false;
  dirtyKeys.clear();
  flushFailing = false;
  // Runs with the list already empty, so a value set inside the callback is kept for the next
  // flush.
  if (onFlush) onFlush();
  return true;
}

// Copies the table, unsaved changes included, sorted by key so that the result does not depend on
// the table's own order.
std::vector<std::pair<std::string, StoreValue>> ProgressStore::Entries() const {
  std::vector<std::pair<std::string, StoreValue>> entries;
  entries.reserve(table.size());
  for (const auto& [key, slot] : table) entries.emplace_back(key, slot.value);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return entries;
}

std::size_t ProgressStore::DirtyCount() const noexcept { return dirtyKeys.size(); }

// Without an onError handler the message is dropped.
void ProgressStore::Report(const std::string& message) const {
  if (onError) onError(message);
}

}  // namespace zorv
