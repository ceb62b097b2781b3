#include "engine/prefs/Prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/DataDir.h"
#include "engine/core/World.h"

namespace ih {

namespace fs = std::filesystem;

namespace {

// Outside tools read this table; the text is part of the file format.
constexpr const char* kSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL CHECK(kind IN "
    "('int','float','string')), value NOT NULL)";
// The index SQLite makes for the primary key: the only object besides the table a store has.
constexpr const char* kKeyIndex = "sqlite_autoindex_prefs_1";
constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kLockName = "prefs.lock";
// Commits run at the end of a frame; a writer in another process must not stall the game for long.
constexpr int kBusyTimeoutMs = 100;
// After a failed save the next tries come 1, 2, 4 ... frames later, then every 128 frames (about 2 s):
// a full disk or a read-only folder must not cost a failing write in every frame.
constexpr int kMaxRetryWait = 128;

enum class Kind : uint8_t { Int, Float, String };
// These strings are stored in the kind column, so they must agree with the CHECK list in kSchema
// and with the comparisons in Load.
const char* KindName(Kind k) { return k == Kind::Int ? "int" : k == Kind::Float ? "float" : "string"; }

// The field selected by kind holds the value; the others keep their defaults.
struct Value {
  Kind kind = Kind::Int;
  int i = 0;
  float f = 0.f;
  std::string s;
};

// Lets Put skip writes that change nothing. A different kind is a change even for an equal number,
// such as int 1 and float 1.
bool SameValue(const Value& a, const Value& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Kind::Int: return a.i == b.i;
    case Kind::Float: return std::bit_cast<uint32_t>(a.f) == std::bit_cast<uint32_t>(b.f);  // -0 is a change
    case Kind::String: return a.s == b.s;
  }
  return false;
}

struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;
using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

// What one reading of a store file gave.
struct Contents {
  ValueMap values;
  KeySet unreadable;                 // rows that did not load; deleting the key removes them
  std::vector<std::string> foreign;  // objects besides the table, e.g. "trigger 'wipe'"
};

enum class Outcome {
  Ok,
  Damaged,      // not a store SQLite can read, or failed its integrity check
  Foreign,      // a good table, and objects the game never makes
  Unavailable,  // could not be read now (a companion file, the disk, a lock): nothing says it is bad
};

struct Attempt {
  Outcome outcome = Outcome::Ok;
  std::string detail;  // for the log, in SQLite's words
  int rc = SQLITE_OK;  // extended result code of the failure
  int sysErrno = 0;    // the system error behind it, when there is one
};

// Whitespace and case do not make a schema different.
std::string NormalizeSql(std::string_view sql) {
  // A gap is kept, as one space, just where it separates two word characters: "CHECK (kind  IN"
  // becomes "check(kind in". Quoted text is lowered and squeezed in the same way.
  std::string out;
  bool pendingSpace = false;
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (char c : sql) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      pendingSpace = true;
      continue;
    }
    if (pendingSpace && !out.empty() && word(out.back()) && word(c)) out += ' ';
    pendingSpace = false;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  while (!out.empty() && out.back() == ';') out.pop_back();
  return out;
}

std::string Text(sqlite3_stmt* st, int col) {
  // The text is fetched before its length because fetching may convert the value. Using the length
  // keeps embedded zero bytes; an SQL NULL becomes an empty string.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

bool Exists(const std::string& p) {
  std::error_code ec;
  // Links are not followed, so a dangling link counts as present. A status that cannot be read
  // counts as absent.
  return fs::exists(fs::symlink_status(p, ec));
}

std::string SysError(int e) { return std::error_code(e, std::generic_category()).message(); }

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// A URI for a path, so that query parameters can be added.
std::string FileUri(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/._-~", c)) {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri + "?" + query;
}

// The bytes of the database header SQLite decides access by.
struct Header {
  bool sqlite = false;
  uint8_t writeVersion = 0;  // above 2: SQLite only reads the file
  uint8_t readVersion = 0;   // above 2: SQLite cannot read it
  uint32_t schemaFormat = 0; // above 4: SQLite cannot read it
};

Header ReadHeader(const std::string& path) {
  Header h;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return h;
  unsigned char b[100];
  ssize_t n = ::pread(fd, b, sizeof b, 0);
  ::close(fd);
  if (n != static_cast<ssize_t>(sizeof b) || std::memcmp(b, "SQLite format 3", 16) != 0) return h;
  h.sqlite = true;
  h.writeVersion = b[18];
  h.readVersion = b[19];
  h.schemaFormat = (uint32_t(b[44]) << 24) | (uint32_t(b[45]) << 16) | (uint32_t(b[46]) << 8) | b[47];
  return h;
}

// In words for the player: why changes cannot be written.
std::string WhyNotWritten(int rc, int sysErrno, const std::string& otherwise) {
  if (sysErrno == ENOSPC || sysErrno == EDQUOT || (rc & 0xff) == SQLITE_FULL) return "the disk is full";
  if (sysErrno == EROFS) return "the disk is read-only";
  if (sysErrno == EACCES || sysErrno == EPERM || (rc & 0xff) == SQLITE_READONLY)
    return "the save folder or file may not be written";
  return otherwise;
}

// A file can carry code of its own (triggers, views). The store never runs any of it.
void Configure(sqlite3* db) {
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // Until a file is known to be good, closing its connection must not change it: no checkpoint,
  // and its WAL stays (it goes aside with the file).
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  int persist = 1;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
}

void TrustAsGood(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  int persist = 0;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
}

// Reads a whole store through `db`. Creates the table in an empty file when `mayCreate` and the
// connection can write. `quiet` leaves out the per-row warnings (a file read again).
Attempt ReadStore(sqlite3* db, const std::string& path, bool mayCreate, bool quiet, Contents& out) {
  Attempt a;
  auto failed = [&](int rc, const std::string& context) {
    a.rc = sqlite3_extended_errcode(db);
    a.sysErrno = sqlite3_system_errno(db);
    a.detail = context + ": " + sqlite3_errmsg(db);
    int primary = rc & 0xff;
    a.outcome = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Outcome::Damaged : Outcome::Unavailable;
    return a;
  };
  auto damaged = [&](std::string detail) {
    a.outcome = Outcome::Damaged;
    a.detail = std::move(detail);
    return a;
  };

  // The first read of the file: this is where "not a database" shows.
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql, sql IS NULL FROM sqlite_schema", -1, &st, nullptr);
  if (rc != SQLITE_OK) return failed(rc, "reading the schema");
  bool hasTable = false;
  std::string tableSql, firstOther;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::string type = Text(st, 0), name = Text(st, 1);
    if (type == "table" && name == "prefs") {
      hasTable = true;
      tableSql = Text(st, 2);
    } else if (!(type == "index" && name == kKeyIndex && sqlite3_column_int(st, 3))) {
      if (firstOther.empty()) firstOther = Text(st, 2).empty() ? type + " " + name : Text(st, 2);
      out.foreign.push_back(type + " '" + name + "'");
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return failed(rc, "reading the schema");
  if (hasTable && NormalizeSql(tableSql) != NormalizeSql(kSchema)) return damaged("unexpected schema: " + tableSql);
  // Someone else's database: nothing of it is ours to keep.
  if (!hasTable && !out.foreign.empty()) return damaged("unexpected schema: no prefs table (" + firstOther + ")");

  // A row that breaks the table's CHECK or NOT NULL rules is judged on its own below; only damage
  // to the file's structure fails the whole store.
  Exec(db, "PRAGMA ignore_check_constraints = ON");
  rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(100)", -1, &st, nullptr);
  std::string verdict;
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string line = Text(st, 0);
      if (line.starts_with("***") || line.starts_with("NULL value in prefs.") || line == "ok") continue;
      for (char& c : line)
        if (c == '\n') c = ' ';
      verdict += (verdict.empty() ? "" : "; ") + line;
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    Exec(db, "PRAGMA ignore_check_constraints = OFF");
    return failed(rc, "checking integrity");
  }
  Exec(db, "PRAGMA ignore_check_constraints = OFF");
  if (!verdict.empty()) return damaged("integrity check failed: " + verdict);

  if (hasTable) {
    // NOT INDEXED: the rows come from the table itself, whatever indexes the file carries.
    rc = sqlite3_prepare_v2(db, "SELECT key, kind, value, typeof(value), typeof(key) FROM prefs NOT INDEXED", -1,
                            &st, nullptr);
    if (rc != SQLITE_OK) return failed(rc, "reading the values");
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string keyType = Text(st, 4);
      if (keyType != "text") {
        if (!quiet)
          Log::Warning(Str("A preference in '", path, "' has no usable key (stored as ", keyType, "); ignoring it"));
        continue;
      }
      std::string key = Text(st, 0);
      std::string kind = Text(st, 1);
      int storage = sqlite3_column_type(st, 2);
      Value v;
      bool ok = false;
      if (kind == "int" && storage == SQLITE_INTEGER) {
        sqlite3_int64 n = sqlite3_column_int64(st, 2);
        ok = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
        v.kind = Kind::Int;
        v.i = static_cast<int>(n);
      } else if (kind == "float" && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
        double d = sqlite3_column_double(st, 2);
        ok = !std::isfinite(d) || std::fabs(d) <= FLT_MAX;
        v.kind = Kind::Float;
        v.f = ok ? static_cast<float>(d) : 0.f;
      } else if (kind == "string" && storage == SQLITE_TEXT) {
        ok = true;
        v.kind = Kind::String;
        v.s = Text(st, 2);
      }
      if (ok) {
        out.values.insert_or_assign(std::move(key), std::move(v));
        continue;
      }
      if (!quiet) {
        if (kind != "int" && kind != "float" && kind != "string")
          Log::Warning(Str("Preference '", key, "' in '", path, "' has an unknown kind '", kind, "'; ignoring it"));
        else
          Log::Warning(Str("Preference '", key, "' in '", path, "' is not a usable ", kind, " value (stored as ",
                           Text(st, 3), "); ignoring it"));
      }
      out.unreadable.insert(std::move(key));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return failed(rc, "reading the values");
  }

  if (!out.foreign.empty()) {
    a.outcome = Outcome::Foreign;
    for (const std::string& f : out.foreign) a.detail += (a.detail.empty() ? "" : ", ") + f;
    return a;
  }
  if (sqlite3_db_readonly(db, "main") == 1) return a;

  // WAL needs a moment of exclusive access; without it the store still works, just slower.
  rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
  std::string mode;
  if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) mode = Text(st, 0);
  sqlite3_finalize(st);
  if (mode != "wal" && !quiet)
    Log::Warning(Str("The preferences store '", path, "' runs without a write-ahead log (",
                     mode.empty() ? sqlite3_errmsg(db) : mode, ")"));
  Exec(db, "PRAGMA synchronous=NORMAL");

  if (!hasTable && mayCreate && (rc = Exec(db, kSchema)) != SQLITE_OK) return failed(rc, "creating the table");
  return a;
}

class Store {
 public:
  Store() {
    // The store commits from its destructor at exit; the log must still exist then.
    (void)Log::Console();
  }
  ~Store() { Close(); }

  void EnsureOpen() {
    if (!open_) OpenAt(DataDir::Path());
  }
  bool OpenAt(const std::string& dir);
  void Close();

  const Value* Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
  }
  // The value under `key` when it holds `kind`; a value of another kind is reported once.
  const Value* Read(std::string_view key, Kind kind);
  void Put(std::string_view key, Value v);
  void Erase(std::string_view key);
  void EraseAll();

  bool hasPending() const { return clearAll_ || !dirty_.empty(); }
  // `force`: pause, quit, scene loads and Save try at once, whatever the wait after a failure.
  bool Commit(bool force = false);
  void Checkpoint();
  void CommitAndCheckpoint() {
    if (!open_) return;
    Commit(true);
    Checkpoint();
  }

  // When the last world goes there is nobody left to report the end of a pause, so the flag is
  // cleared here.
  void AttachWorld(int delta) {
    worlds_ += delta;
    if (worlds_ <= 0) {
      worlds_ = 0;
      paused_ = false;
    }
  }
  void SetPaused(bool p) { paused_ = p; }

  bool open() const { return open_; }
  sqlite3* db() const { return db_; }
  std::string filePath() const { return db_ || fromFile_ ? path_ : std::string(); }
  uint64_t commits() const { return commits_; }
  const std::string& problem() const { return problem_; }
  bool heldElsewhere() const { return heldElsewhere_; }

 private:
  enum class Lock { Taken, HeldElsewhere, None };
  Lock TakeLock();
  void ReleaseLock();
  // Opens the file for writing and reads it. On a good, writable store the connection becomes db_.
  Attempt OpenWritable(Contents& out, bool& readOnly, bool quiet);
  // Reads the file without writing anything next to it; false when no way worked.
  bool ReadWithoutWriting(Contents& out, Attempt& last);
  bool Reconnect();
  bool PrepareStatements();
  void Adopt(Contents&& c) {
    values_ = std::move(c.values);
    unreadable_ = std::move(c.unreadable);
    fromFile_ = true;
  }
  std::string WhyUnwritable(const Attempt& a, const std::string& otherwise) const;
  void StopSaving(const std::string& why, bool retry, const std::string& logDetail);
  void Backoff() {
    backoff_ = std::min(backoff_ ? backoff_ * 2 : 1, kMaxRetryWait);
    wait_ = backoff_;
  }
  std::string MoveAside(const char* tag);
  void DropConnection();
  void AfterWrite();
  void Report(const char* what, int rc, const std::string& message);
  // The set of keys to write keeps its nodes after a commit and reuses them, so keys written every frame
  // (a pad taking money, the purse it takes from) cost no allocation once warm.
  void MarkDirty(std::string_view key);
  void ClearDirty();

  ValueMap values_;
  KeySet dirty_;        // keys to write (present in values_) or to delete (absent)
  std::vector<KeySet::node_type> spareDirty_;  // nodes of written keys, for the next ones
  KeySet unreadable_;   // rows on disk that did not load; deleting the key removes them
  KeySet warnedKinds_;  // keys read as another kind than stored, already reported
  bool clearAll_ = false;

  bool open_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  std::string dir_;
  std::string path_;
  bool fromFile_ = false;  // the values in memory were read from path_
  uint64_t commits_ = 0;
  bool uncheckpointed_ = false;
  std::set<std::pair<std::string, int>> reported_;  // (operation, primary result code)

  std::string problem_;     // for the player; empty while saving works
  bool retry_ = false;      // without a writable connection: try to get one at later commits
  int backoff_ = 0;         // frames between tries after the last failure
  int wait_ = 0;            // frames left before the next try
  int lockFd_ = -1;
  bool lockWarned_ = false;
  bool heldElsewhere_ = false;
  long otherPid_ = 0;

  int worlds_ = 0;
  bool paused_ = false;
};

Store& TheStore() {
  static Store s;
  return s;
}
// Getters and setters come through here and open the default directory on first use.
// PrefsCommitter and the status queries use TheStore directly, so they do not open anything.
Store& Opened() {
  Store& s = TheStore();
  s.EnsureOpen();
  return s;
}

void Store::DropConnection() {
  // Finalizing a null statement does nothing, so this also works after a Load that stopped before
  // preparing all three.
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
  sqlite3_finalize(eraseAll_);
  upsert_ = erase_ = eraseAll_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Store::Lock Store::TakeLock() {
  const std::string file = (fs::path(dir_) / kLockName).string();
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  const bool canWrite = fd >= 0;
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Where the folder cannot be written no other process can write the store either.
    if (errno != EACCES && errno != EROFS && errno != ENOENT && !std::exchange(lockWarned_, true))
      Log::Warning(Str("The preferences lock '", file, "' cannot be opened (", SysError(errno),
                       "); another running game could write the same store"));
    return Lock::None;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    if (e == EWOULDBLOCK) {
      char buf[32] = {};
      ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
      otherPid_ = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
      ::close(fd);
      return Lock::HeldElsewhere;
    }
    ::close(fd);
    if (!std::exchange(lockWarned_, true))
      Log::Warning(Str("The preferences lock '", file, "' cannot be taken (", SysError(e),
                       "); another running game could write the same store"));
    return Lock::None;
  }
  if (canWrite) {
    // Only for the message another process gives; the lock itself is the flock. Written over in place
    // at a fixed width: truncating costs a disk round trip on some file systems.
    char pid[24];
    const int n = std::snprintf(pid, sizeof pid, "%-15ld\n", static_cast<long>(::getpid()));
    struct stat st {};
    if (::pwrite(fd, pid, static_cast<size_t>(n), 0) == n && ::fstat(fd, &st) == 0 && st.st_size > n)
      (void)!::ftruncate(fd, n);
  }
  lockFd_ = fd;
  return Lock::Taken;
}

void Store::ReleaseLock() {
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

bool Store::PrepareStatements() {
  const char* upsertSql =
      "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
      "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
  return sqlite3_prepare_v3(db_, upsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase_,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &eraseAll_, nullptr) ==
             SQLITE_OK;
}

Attempt Store::OpenWritable(Contents& out, bool& readOnly, bool quiet) {
  readOnly = false;
  Attempt a;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    a.outcome = Outcome::Unavailable;
    a.rc = db ? sqlite3_extended_errcode(db) : rc;
    a.sysErrno = db ? sqlite3_system_errno(db) : 0;
    a.detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return a;
  }
  Configure(db);
  a = ReadStore(db, path_, true, quiet, out);
  readOnly = sqlite3_db_readonly(db, "main") == 1;
  if (a.outcome == Outcome::Ok && !readOnly) {
    // Some companions let SQLite read but not write (a directory as the -shm): a write lock shows it.
    rc = Exec(db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
      a = Attempt{Outcome::Unavailable, std::string("taking the write lock: ") + sqlite3_errmsg(db),
                  sqlite3_extended_errcode(db), sqlite3_system_errno(db)};
      if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
      sqlite3_close_v2(db);
      return a;
    }
  }
  if (a.outcome == Outcome::Ok && !readOnly) {
    TrustAsGood(db);
    db_ = db;
    if (PrepareStatements()) return a;
    a.outcome = Outcome::Unavailable;
    a.rc = sqlite3_extended_errcode(db_);
    a.sysErrno = sqlite3_system_errno(db_);
    a.detail = std::string("preparing statements: ") + sqlite3_errmsg(db_);
    DropConnection();
    return a;
  }
  sqlite3_close_v2(db);
  return a;
}

bool Store::ReadWithoutWriting(Contents& out, Attempt& last) {
  auto readWith = [&](const std::string& name, int flags) {
    out = Contents();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      last = Attempt{Outcome::Unavailable, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc, 0};
    } else {
      Configure(db);
      last = ReadStore(db, path_, false, false, out);
    }
    sqlite3_close_v2(db);
    return last.outcome == Outcome::Ok || last.outcome == Outcome::Foreign;
  };
  // Works wherever SQLite can share the WAL index: its -shm is there, or another process runs.
  if (readWith(path_, SQLITE_OPEN_READONLY)) return true;
  if (last.outcome == Outcome::Damaged) return false;

  // A private copy: SQLite replays the WAL into it, so nothing committed is missed.
  const std::string wal = path_ + "-wal";
  std::error_code ec;
  const bool walHasFrames = fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) > 0 && !ec;
  std::string pattern = (fs::temp_directory_path(ec) / "ironhold-prefs-XXXXXX").string();
  if (!ec && ::mkdtemp(pattern.data())) {
    const fs::path copy = fs::path(pattern) / kFileName;
    bool copied = fs::copy_file(path_, copy, ec) && !ec;
    if (copied && walHasFrames) copied = fs::copy_file(wal, copy.string() + "-wal", ec) && !ec;
    bool read = copied && readWith(copy.string(), SQLITE_OPEN_READWRITE);
    fs::remove_all(pattern, ec);
    if (read) return true;
    if (copied && last.outcome == Outcome::Damaged) return false;
  }

  // The main file alone. What the WAL holds stays there for a later run.
  if (!readWith(FileUri(path_, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)) return false;
  if (walHasFrames)
    Log::Warning(Str("The changes in '", wal, "' since the last checkpoint could not be read; they stay in that file"));
  return true;
}

std::string Store::WhyUnwritable(const Attempt& a, const std::string& otherwise) const {
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string companion = path_ + suffix;
    std::error_code ec;
    if (Exists(companion) && !fs::is_regular_file(companion, ec))
      return Str("'", fs::path(companion).filename().string(), "' beside the save file is not a file");
  }
  // SQLite often reports only the file it could not open; the folder and the disk say why.
  for (const std::string* p : {&path_, &dir_}) {
    if (::access(p->c_str(), W_OK) == 0) continue;
    if (errno == EROFS) return "the disk is read-only";
    if (errno == EACCES || errno == EPERM)
      return p == &dir_ ? "the save folder may not be written" : "the save file is read-only";
  }
  std::string why = WhyNotWritten(a.rc, a.sysErrno, "");
  if (!why.empty()) return why;
  struct statvfs fsInfo {};
  if (::statvfs(dir_.c_str(), &fsInfo) == 0 && fsInfo.f_bavail == 0) return "the disk is full";
  return otherwise;
}

void Store::StopSaving(const std::string& why, bool retry, const std::string& logDetail) {
  problem_ = "Progress will not be saved: " + why + ".";
  retry_ = retry;
  Log::Error(Str("Progress will not be saved: ", why, " ('", path_, "'", logDetail.empty() ? "" : "; ", logDetail,
                 ")", retry ? "; saving is tried again later" : ""));
}

bool Store::OpenAt(const std::string& dirIn) {
  Close();
  open_ = true;  // memory-only counts as open: no retry on every call
  std::error_code ec;
  fs::path dir = fs::absolute(dirIn, ec);
  if (ec) dir = dirIn;
  fs::create_directories(dir, ec);
  dir_ = dir.string();
  path_ = (dir / kFileName).string();
  if (ec || !fs::is_directory(dir, ec)) {
    StopSaving("the save folder cannot be created", false,
               Str(ec ? ec.message() : std::string("not a directory"), "; preferences are kept in memory only"));
    return false;
  }

  if (TakeLock() == Lock::HeldElsewhere) {
    heldElsewhere_ = true;
    Contents c;
    Attempt a;
    if (Exists(path_) && ReadWithoutWriting(c, a)) Adopt(std::move(c));
    StopSaving(Str("another copy of the game is running with this save",
                   otherPid_ > 0 ? Str(" (process ", otherPid_, ")") : std::string()),
               false, fromFile_ ? "its values are read" : "preferences are kept in memory only");
    return false;
  }

  // What can be told before SQLite touches the file.
  Attempt first;
  Header header;
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) {
    int readError = 0;
    if (S_ISREG(st.st_mode)) {
      int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0)
        readError = errno;
      else
        ::close(fd);
    }
    if (!S_ISREG(st.st_mode)) {
      first = Attempt{Outcome::Damaged, "not a file", SQLITE_CANTOPEN, 0};
    } else if (readError) {
      // Not damage: the user's own save, which this user may not read. It is left as it is.
      StopSaving(Str("the save file cannot be read (", SysError(readError), ")"), false,
                 "it is left as it is; preferences are kept in memory only");
      return false;
    } else if ((header = ReadHeader(path_)).sqlite && (header.readVersion > 2 || header.schemaFormat > 4)) {
      first = Attempt{Outcome::Damaged,
                      Str("a file format this game cannot read (read version ", int(header.readVersion),
                          ", schema format ", header.schemaFormat, ")"),
                      SQLITE_NOTADB, 0};
    }
  } else if (errno != ENOENT) {
    StopSaving(Str("the save file cannot be read (", SysError(errno), ")"), false,
               "it is left as it is; preferences are kept in memory only");
    return false;
  }
  Contents c;
  bool readOnly = false;
  if (first.outcome == Outcome::Ok) first = OpenWritable(c, readOnly, false);

  if (first.outcome == Outcome::Damaged) {
    std::string aside = MoveAside("corrupt");
    if (aside.empty()) {
      StopSaving("the save file is damaged and cannot be replaced", false,
                 Str("unreadable: ", first.detail, "; it cannot be moved aside; preferences are kept in memory only"));
      return false;
    }
    Log::Error(Str("The preferences store '", path_, "' is unreadable (", first.detail, "); moved it to '", aside,
                   "' and started a fresh one"));
    c = Contents();
    first = OpenWritable(c, readOnly, false);
  } else if (first.outcome == Outcome::Foreign && !readOnly) {
    // Its values are good and are kept; the objects around them are never run, nor written to again.
    Contents salvaged = std::move(c);
    std::string aside = MoveAside("refused");
    if (!aside.empty()) {
      Log::Error(Str("The preferences store '", path_, "' holds ", first.detail,
                     ", which the game never makes; moved it to '", aside, "' and started a fresh one with its ",
                     salvaged.values.size(), " values"));
      Contents fresh;
      first = OpenWritable(fresh, readOnly, false);
      salvaged.foreign.clear();
      c = std::move(salvaged);
      if (first.outcome != Outcome::Ok || !db_) {
        DropConnection();
        Adopt(std::move(c));
        StopSaving("a fresh save file cannot be made", false,
                   Str(first.detail, "; the values of the one moved aside are kept in memory only"));
        return false;
      }
      for (const auto& [key, value] : c.values) dirty_.insert(key);
    } else {
      Adopt(std::move(salvaged));
      StopSaving("the save file holds objects the game never makes and cannot be replaced", false,
                 Str(first.detail, "; its values are read and it is left as it is"));
      return false;
    }
  }

  if (first.outcome == Outcome::Ok && db_) {
    Adopt(std::move(c));
    if (hasPending()) Commit(true);
    return true;
  }
  if (first.outcome == Outcome::Ok || first.outcome == Outcome::Foreign) {
    // Read through a connection SQLite would not let write.
    const bool foreign = first.outcome == Outcome::Foreign;
    Adopt(std::move(c));
    std::string why = header.writeVersion > 2 ? "the save file is in a newer format that this game can only read"
                                              : WhyUnwritable(first, "the save file is read-only");
    if (foreign) why += " and holds objects the game never makes";
    StopSaving(why, !foreign, "its values are read and it is left as it is");
    return false;
  }

  // Unavailable: something beside the file, or the disk, stops SQLite from opening it as usual.
  if (Exists(path_)) {
    Contents r;
    Attempt how;
    if (ReadWithoutWriting(r, how)) {
      Adopt(std::move(r));
      std::string why = WhyUnwritable(first, first.detail);
      StopSaving(why, how.outcome == Outcome::Ok,
                 Str(first.detail, "; its values are read and it is left as it is"));
      return false;
    }
    StopSaving(Str("the save file cannot be read (", how.detail, ")"), false,
               Str(first.detail, "; it is left as it is; preferences are kept in memory only"));
    return false;
  }
  StopSaving(WhyUnwritable(first, first.detail), false, Str(first.detail, "; preferences are kept in memory only"));
  return false;
}

bool Store::Reconnect() {
  if (lockFd_ < 0 && TakeLock() == Lock::HeldElsewhere) {
    heldElsewhere_ = true;
    StopSaving(Str("another copy of the game is running with this save",
                   otherPid_ > 0 ? Str(" (process ", otherPid_, ")") : std::string()),
               false, "");
    return false;
  }
  Contents disk;
  bool readOnly = false;
  Attempt a = OpenWritable(disk, readOnly, true);
  if (a.outcome == Outcome::Ok && !readOnly) {
    // The file may hold more than was read while it could not be written (a WAL that could not be
    // replayed): it wins for every key not changed since.
    if (!clearAll_) {
      for (auto& [key, value] : disk.values)
        if (!dirty_.contains(key)) values_.insert_or_assign(key, std::move(value));
      for (const std::string& key : disk.unreadable)
        if (!dirty_.contains(key) && !values_.contains(key)) unreadable_.insert(key);
    }
    fromFile_ = true;
    Log::Info(Str("The preferences store '", path_, "' can be written again"));
    return true;
  }
  if (a.outcome == Outcome::Damaged || a.outcome == Outcome::Foreign) {
    StopSaving("the save file changed into one the game does not write", false, a.detail);
  } else {
    // A retry that learns nothing new (SQLite still only reads a newer format) keeps the reason
    // given when saving stopped.
    const std::string why = WhyUnwritable(a, a.detail);
    if (!why.empty()) problem_ = "Progress will not be saved: " + why + ".";
  }
  return false;
}

std::string Store::MoveAside(const char* tag) {
  const std::string base = path_ + "." + tag + "-" + UtcStamp();
  std::string target = base;
  for (int n = 2; Exists(target) || Exists(target + "-wal"); ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path_, target, ec);
  if (ec) return {};
  // SQLite finds a database's companions by suffix, so the moved set still opens together.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (Exists(path_ + suffix)) {
      fs::rename(path_ + suffix, target + suffix, ec);
      if (ec) fs::remove_all(path_ + suffix, ec);
    }
  }
  return target;
}

void Store::Close() {
  if (!open_) return;
  CommitAndCheckpoint();
  DropConnection();
  ReleaseLock();
  values_.clear();
  dirty_.clear();
  unreadable_.clear();
  warnedKinds_.clear();
  clearAll_ = false;
  open_ = false;
  dir_.clear();
  path_.clear();
  fromFile_ = false;
  commits_ = 0;
  uncheckpointed_ = false;
  reported_.clear();
  problem_.clear();
  retry_ = false;
  backoff_ = wait_ = 0;
  heldElsewhere_ = false;
  lockWarned_ = false;
  otherPid_ = 0;
}

void Store::MarkDirty(std::string_view key) {
  if (dirty_.contains(key)) return;
  if (spareDirty_.empty()) {
    dirty_.emplace(key);
    return;
  }
  KeySet::node_type node = std::move(spareDirty_.back());
  spareDirty_.pop_back();
  node.value().assign(key.data(), key.size());
  dirty_.insert(std::move(node));
}

void Store::ClearDirty() {
  constexpr size_t kMaxSpare = 256;  // enough for the keys of a busy frame, not a whole store's load
  while (!dirty_.empty()) {
    KeySet::node_type node = dirty_.extract(dirty_.begin());
    if (spareDirty_.size() < kMaxSpare) spareDirty_.push_back(std::move(node));
  }
}

void Store::AfterWrite() {
  if (paused_) {
    // Behaviours save in their pause callbacks, after the pause checkpoint; the process may not
    // come back from the pause.
    CommitAndCheckpoint();
  } else if (worlds_ == 0) {
    // Without a world no end of frame will come, so each change is its own transaction.
    Commit();
  }
}

const Value* Store::Read(std::string_view key, Kind kind) {
  const Value* v = Find(key);
  if (!v || v->kind == kind) return v;
  if (!warnedKinds_.contains(key)) {
    warnedKinds_.emplace(key);
    Log::Warning(Str("Preference '", key, "' holds a", v->kind == Kind::Int ? "n " : " ", KindName(v->kind),
                     ", not a", kind == Kind::Int ? "n " : " ", KindName(kind), "; it reads as missing"));
  }
  return nullptr;
}

void Store::Put(std::string_view key, Value v) {
  if (!warnedKinds_.empty())
    if (auto w = warnedKinds_.find(key); w != warnedKinds_.end()) warnedKinds_.erase(w);
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (SameValue(it->second, v)) return;
    it->second = std::move(v);
  } else {
    values_.emplace(std::string(key), std::move(v));
    if (auto u = unreadable_.find(key); u != unreadable_.end()) unreadable_.erase(u);
  }
  MarkDirty(key);
  AfterWrite();
}

void Store::Erase(std::string_view key) {
  if (!warnedKinds_.empty())
    if (auto w = warnedKinds_.find(key); w != warnedKinds_.end()) warnedKinds_.erase(w);
  auto it = values_.find(key);
  if (it != values_.end()) {
    values_.erase(it);
  } else if (auto u = unreadable_.find(key); u != unreadable_.end()) {
    unreadable_.erase(u);
  } else {
    return;
  }
  MarkDirty(key);
  AfterWrite();
}

void Store::EraseAll() {
  if (values_.empty() && unreadable_.empty() && dirty_.empty()) return;
  values_.clear();
  unreadable_.clear();
  dirty_.clear();
  warnedKinds_.clear();
  clearAll_ = true;
  AfterWrite();
}

void Store::Report(const char* what, int rc, const std::string& message) {
  // Logs a given operation and primary code once until the store is closed, since a failing commit
  // is repeated at each end of frame.
  if (!reported_.emplace(what, rc & 0xff).second) return;
  Log::Error(Str("Preferences could not be ", what, " in '", path_, "': ", message,
                 "; the values are kept in memory and saving is tried again"));
}

bool Store::Commit(bool force) {
  if (!hasPending()) return true;
  if (!db_ && !retry_) {
    // Nowhere to write to, and nothing to wait for.
    ClearDirty();
    clearAll_ = false;
    return false;
  }
  if (!force && wait_ > 0) {
    --wait_;
    return false;
  }
  if (!db_ && !Reconnect()) {
    Backoff();
    return false;
  }
  auto run = [&](sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };
  int rc = Exec(db_, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK && clearAll_) rc = run(eraseAll_);
  for (auto k = dirty_.begin(); rc == SQLITE_OK && k != dirty_.end(); ++k) {
    const std::string& key = *k;
    auto it = values_.find(key);
    if (it == values_.end()) {
      sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      rc = run(erase_);
      continue;
    }
    const Value& v = it->second;
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 2, KindName(v.kind), -1, SQLITE_STATIC);
    switch (v.kind) {
      case Kind::Int: sqlite3_bind_int(upsert_, 3, v.i); break;
      case Kind::Float: sqlite3_bind_double(upsert_, 3, static_cast<double>(v.f)); break;
      case Kind::String:
        sqlite3_bind_text(upsert_, 3, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC);
        break;
    }
    rc = run(upsert_);
  }
  if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
  if (rc != SQLITE_OK) {
    std::string message = sqlite3_errmsg(db_);
    const int ext = sqlite3_extended_errcode(db_), sysErrno = sqlite3_system_errno(db_);
    if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
    Report("saved", rc, message);
    problem_ = "Progress will not be saved: " + WhyNotWritten(ext, sysErrno, message) + ".";
    Backoff();
    return false;
  }
  ClearDirty();
  clearAll_ = false;
  ++commits_;
  uncheckpointed_ = true;
  backoff_ = wait_ = 0;
  if (!problem_.empty()) {
    problem_.clear();
    reported_.clear();
    Log::Info(Str("Progress is saved again in '", path_, "'"));
  }
  return true;
}

// Moves committed changes from the log into the main file. uncheckpointed_ stays set on failure,
// so a later call tries again even if nothing new was committed.
void Store::Checkpoint() {
  if (!db_ || !uncheckpointed_) return;
  // TRUNCATE also leaves an empty WAL behind, so outside tools see one plain file.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc == SQLITE_OK)
    uncheckpointed_ = false;
  else if ((rc & 0xff) != SQLITE_BUSY)  // a reader in another process; the next checkpoint catches up
    Report("checkpointed", rc, sqlite3_errmsg(db_));
}

// Drives commit timing from the frame loop of every world.
class PrefsCommitter : public WorldSystem {
 public:
  explicit PrefsCommitter(World&) { TheStore().AttachWorld(+1); }
  ~PrefsCommitter() override {
    Store& s = TheStore();
    s.AttachWorld(-1);
    if (s.open()) s.Commit(true);
  }
  void OnEndOfFrame() override {
    Store& s = TheStore();
    if (s.open()) s.Commit();
  }
  void OnSceneUnloading() override { TheStore().CommitAndCheckpoint(); }
  void OnApplicationPause(bool paused) override {
    TheStore().SetPaused(paused);
    if (paused) TheStore().CommitAndCheckpoint();
  }
  void OnApplicationQuit() override { TheStore().CommitAndCheckpoint(); }
};
IH_WORLD_SYSTEM(PrefsCommitter, 1000);

}  // namespace

int Prefs::GetInt(std::string_view key, int defaultValue) {
  const Value* v = Opened().Read(key, Kind::Int);
  return v ? v->i : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
  const Value* v = Opened().Read(key, Kind::Float);
  return v ? v->f : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  const Value* v = Opened().Read(key, Kind::String);
  return v ? v->s : std::string(defaultValue);
}

bool Prefs::TryGetString(std::string_view key, std::string& out) {
  const Value* v = Opened().Read(key, Kind::String);
  if (!v) return false;
  out = v->s;
  return true;
}

void Prefs::SetInt(std::string_view key, int value) {
  Value v;
  v.kind = Kind::Int;
  v.i = value;
  Opened().Put(key, std::move(v));
}

void Prefs::SetFloat(std::string_view key, float value) {
  // SQLite turns a bound NaN into NULL, which the NOT NULL value column would refuse.
  if (std::isnan(value)) {
    Log::Warning(Str("Preference '", key, "' cannot hold NaN; it keeps its previous value"));
    return;
  }
  Value v;
  v.kind = Kind::Float;
  v.f = value;
  Opened().Put(key, std::move(v));
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  Value v;
  v.kind = Kind::String;
  v.s = value;
  Opened().Put(key, std::move(v));
}

// True for a readable value of any kind, so a getter of a different kind can still return its
// default.
bool Prefs::HasKey(std::string_view key) { return Opened().Find(key) != nullptr; }
void Prefs::DeleteKey(std::string_view key) { Opened().Erase(key); }
void Prefs::DeleteAll() { Opened().EraseAll(); }
void Prefs::Save() { Opened().CommitAndCheckpoint(); }

// False means that preferences are kept in memory only; getters and setters still work.
bool Prefs::Open(const std::string& dir) { return TheStore().OpenAt(dir); }
void Prefs::Close() { TheStore().Close(); }

const std::string& Prefs::savingProblem() { return TheStore().problem(); }
bool Prefs::heldByAnotherProcess() { return TheStore().heldElsewhere(); }

bool Prefs::isOpen() { return TheStore().open(); }
std::string Prefs::filePath() { return TheStore().filePath(); }
bool Prefs::hasPendingWrites() { return TheStore().hasPending(); }
uint64_t Prefs::commitCount() { return TheStore().commits(); }
sqlite3* Prefs::nativeHandle() { return TheStore().db(); }

}  // namespace ih
