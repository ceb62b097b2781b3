/*
 * Keeps typed preferences in memory and writes changes to a SQLite file. Getters read values_;
 * setters go through Put, Erase or EraseAll, which mark keys in dirty_ or set clearAll_, and
 * Commit writes those marks in one transaction. PrefsCommitter commits at the end of a frame; with
 * no world, or while paused, AfterWrite commits at once. When the file cannot be used the store
 * runs in memory only, with open_ true and db_ null. The one static Store and its connection take
 * no locks, so calls must come from one thread at a time.
 */
#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <bit>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/DataDir.h"
#include "engine/core/World.h"

namespace ih {

namespace fs = std::filesystem;

namespace {

// Outside tools read this table; the text is part of the file format.
constexpr const char* kSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL CHECK(kind IN "
    "('int','float','string')), value NOT NULL)";
constexpr const char* kFileName = "prefs.sqlite3";
// Commits run at the end of a frame; a writer in another process must not stall the game for long.
constexpr int kBusyTimeoutMs = 100;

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

// Stored strings and looked-up views are both hashed as views, so a lookup needs no temporary
// string.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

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

// Damaged makes OpenAt move the file aside and start afresh; Unavailable leaves the file where it
// is.
enum class OpenResult { Ok, Damaged, Unavailable };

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
  void Put(std::string_view key, Value v);
  void Erase(std::string_view key);
  void EraseAll();

  bool hasPending() const { return clearAll_ || !dirty_.empty(); }
  bool Commit();
  void Checkpoint();
  void CommitAndCheckpoint() {
    if (!open_) return;
    Commit();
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
  const std::string& path() const { return path_; }
  uint64_t commits() const { return commits_; }

 private:
  OpenResult TryOpen(std::string& problem);
  OpenResult Load(std::string& problem);
  std::string MoveAside();
  void DropConnection();
  void AfterWrite();
  int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  void Report(const char* what, int rc, const std::string& message);

  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
  KeySet dirty_;       // keys to write (present in values_) or to delete (absent)
  KeySet unreadable_;  // rows on disk that did not load; deleting the key removes them
  bool clearAll_ = false;

  bool open_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  std::string path_;
  bool existed_ = false;  // while opening: a file was there before SQLite touched it
  uint64_t commits_ = 0;
  bool uncheckpointed_ = false;
  std::set<std::pair<std::string, int>> reported_;  // (operation, primary result code)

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

bool Store::OpenAt(const std::string& dirIn) {
  // Writes the previous store's pending changes while path_ and db_ still belong to it.
  Close();
  open_ = true;  // memory-only counts as open: no retry on every call
  std::error_code ec;
  fs::path dir = fs::absolute(dirIn, ec);
  if (ec) dir = dirIn;
  fs::create_directories(dir, ec);
  path_ = (dir / kFileName).string();
  if (ec || !fs::is_directory(dir, ec)) {
    Log::Error(Str("The preferences directory '", dir.string(), "' cannot be created",
                   ec ? ": " + ec.message() : std::string(), "; preferences are kept in memory only"));
    path_.clear();
    return false;
  }

  std::string problem;
  OpenResult r = TryOpen(problem);
  if (r == OpenResult::Damaged) {
    std::string aside = MoveAside();
    if (aside.empty()) {
      Log::Error(Str("The preferences store '", path_, "' is unreadable (", problem,
                     ") and cannot be moved aside; preferences are kept in memory only"));
      path_.clear();
      return false;
    }
    Log::Error(Str("The preferences store '", path_, "' is unreadable (", problem, "); moved it to '", aside,
                   "' and started a fresh one"));
    // One retry on the now vacant path. If this fails too, nothing more is moved and the store
    // stays in memory.
    r = TryOpen(problem);
  }
  if (r != OpenResult::Ok) {
    Log::Error(Str("The preferences store '", path_, "' cannot be opened (", problem,
                   "); preferences are kept in memory only"));
    path_.clear();
    return false;
  }
  return true;
}

OpenResult Store::TryOpen(std::string& problem) {
  existed_ = Exists(path_);
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    problem = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    DropConnection();
    // An existing file that SQLite cannot open is treated as damaged; if nothing was there, the
    // location is at fault and there is no file to move.
    return existed_ && (rc & 0xff) == SQLITE_CANTOPEN ? OpenResult::Damaged : OpenResult::Unavailable;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Until the file is known to be good, closing must not delete its WAL: that goes aside with it.
  int persist = 1;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  OpenResult r = Load(problem);
  persist = 0;
  if (r == OpenResult::Ok) sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  if (r != OpenResult::Ok) {
    DropConnection();
    // Load may have stopped halfway through the rows; a partial set must not be served as the
    // preferences.
    values_.clear();
    unreadable_.clear();
  }
  return r;
}

// The schema and integrity checks come first, so switching to WAL and creating the table are tried
// just on a file that passed them. Rows that do not fit are skipped with a warning and do not fail
// the load.
OpenResult Store::Load(std::string& problem) {
  auto failed = [&](int rc, const std::string& context) {
    problem = context + ": " + sqlite3_errmsg(db_);
    // Extended result codes carry the primary code in the low byte: SQLITE_CANTOPEN_ISDIR is 526,
    // and 526 & 0xff is 14, SQLITE_CANTOPEN.
    int primary = rc & 0xff;
    bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || (primary == SQLITE_CANTOPEN && existed_);
    return damaged ? OpenResult::Damaged : OpenResult::Unavailable;
  };

  // The first read of the file: this is where "not a database" shows.
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT type, sql FROM sqlite_schema WHERE name = 'prefs'", -1, &st, nullptr);
  if (rc != SQLITE_OK) return failed(rc, "reading the schema");
  rc = sqlite3_step(st);
  std::string type, sql;
  const bool hasTable = rc == SQLITE_ROW;
  if (hasTable) {
    type = Text(st, 0);
    sql = Text(st, 1);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed(rc, "reading the schema");

  if (hasTable) {
    if (type != "table" || NormalizeSql(sql) != NormalizeSql(kSchema)) {
      problem = "unexpected schema: " + (sql.empty() ? type : sql);
      return OpenResult::Damaged;
    }
  } else {
    // A database without the prefs table is accepted if it is empty, as a new file is. Any other
    // content means it belongs to something else.
    rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_schema", -1, &st, nullptr);
    int others = 0;
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) others = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return failed(rc, "reading the schema");
    if (others > 0) {
      problem = "unexpected schema: no prefs table";
      return OpenResult::Damaged;
    }
  }

  // Stops after three problems. A healthy file yields the single row "ok"; otherwise the findings
  // are joined with "; " into one log line.
  rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(3)", -1, &st, nullptr);
  std::string verdict;
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string line = Text(st, 0);
      if (line.starts_with("***")) continue;  // "*** in database main ***"
      for (char& c : line)
        if (c == '\n') c = ' ';
      verdict += (verdict.empty() ? "" : "; ") + line;
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return failed(rc, "checking integrity");
  if (verdict != "ok") {
    problem = "integrity check failed: " + verdict;
    return OpenResult::Damaged;
  }

  // WAL needs a moment of exclusive access; without it the store still works, just slower.
  rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
  std::string mode;
  if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) mode = Text(st, 0);
  sqlite3_finalize(st);
  if (mode != "wal")
    Log::Warning(Str("The preferences store '", path_, "' runs without a write-ahead log (",
                     mode.empty() ? sqlite3_errmsg(db_) : mode, ")"));
  // In WAL mode this syncs at checkpoints and not at each commit: a power cut may lose the latest
  // commits but does not corrupt the file.
  Exec("PRAGMA synchronous=NORMAL");

  if (!hasTable && (rc = Exec(kSchema)) != SQLITE_OK) return failed(rc, "creating the table");

  rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value, typeof(value) FROM prefs", -1, &st, nullptr);
  if (rc != SQLITE_OK) return failed(rc, "reading the values");
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::string key = Text(st, 0);
    std::string kind = Text(st, 1);
    // Read before the value is fetched, since SQLite leaves the reported type undefined after a
    // conversion.
    int storage = sqlite3_column_type(st, 2);
    Value v;
    bool ok = false;
    if (kind == "int" && storage == SQLITE_INTEGER) {
      sqlite3_int64 n = sqlite3_column_int64(st, 2);
      // An integer such as 3000000000 fits SQLite but not int, so the row is rejected and the
      // narrowed number below is not used.
      ok = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
      v.kind = Kind::Int;
      v.i = static_cast<int>(n);
    } else if (kind == "float" && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
      double d = sqlite3_column_double(st, 2);
      // Infinities are accepted. A finite number beyond float range, such as 1e39, is rejected and
      // not cast, because that conversion is undefined.
      ok = !std::isfinite(d) || std::fabs(d) <= FLT_MAX;
      v.kind = Kind::Float;
      v.f = ok ? static_cast<float>(d) : 0.f;
    } else if (kind == "string" && storage == SQLITE_TEXT) {
      ok = true;
      v.kind = Kind::String;
      v.s = Text(st, 2);
    }
    if (ok) {
      values_.insert_or_assign(std::move(key), std::move(v));
    } else {
      Log::Warning(Str("Preference '", key, "' in '", path_, "' is not a usable ", kind, " value (stored as ",
                       Text(st, 3), "); ignoring it"));
      // The row stays on disk. HasKey reports false for it, but Erase can still delete it and Put
      // can overwrite it.
      unreadable_.insert(std::move(key));
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return failed(rc, "reading the values");

  const char* upsertSql =
      "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
      "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
  // Prepared last because the table must exist. They stay alive until DropConnection and are
  // reused by each Commit.
  if ((rc = sqlite3_prepare_v3(db_, upsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase_,
                               nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &eraseAll_, nullptr)) !=
          SQLITE_OK)
    return failed(rc, "preparing statements");
  return OpenResult::Ok;
}

std::string Store::MoveAside() {
  const std::string base = path_ + ".corrupt-" + UtcStamp();
  std::string target = base;
  // If the name is taken, by a database or by a leftover log, "-2", "-3" and so on are tried.
  for (int n = 2; Exists(target) || Exists(target + "-wal"); ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path_, target, ec);
  // An empty result tells OpenAt that the damaged file is still in place.
  if (ec) return {};
  // SQLite finds a database's companions by suffix, so the moved set still opens together.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (Exists(path_ + suffix)) {
      fs::rename(path_ + suffix, target + suffix, ec);
      // A companion left behind would be picked up by the fresh database of the same name, so it
      // is deleted if it cannot be moved.
      if (ec) fs::remove(path_ + suffix, ec);
    }
  }
  return target;
}

void Store::Close() {
  if (!open_) return;
  // Last chance to save: changes that fail to commit here are dropped with the rest of the state
  // below.
  CommitAndCheckpoint();
  DropConnection();
  values_.clear();
  dirty_.clear();
  unreadable_.clear();
  clearAll_ = false;
  open_ = false;
  path_.clear();
  commits_ = 0;
  uncheckpointed_ = false;
  reported_.clear();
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

void Store::Put(std::string_view key, Value v) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Returning before the key is marked means that setting the same value every frame costs no
    // disk write.
    if (SameValue(it->second, v)) return;
    it->second = std::move(v);
  } else {
    values_.emplace(std::string(key), std::move(v));
    // The pending upsert will replace the unreadable row, so it needs no separate handling any
    // more.
    if (auto u = unreadable_.find(key); u != unreadable_.end()) unreadable_.erase(u);
  }
  if (!dirty_.contains(key)) dirty_.emplace(key);
  AfterWrite();
}

void Store::Erase(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    values_.erase(it);
  } else if (auto u = unreadable_.find(key); u != unreadable_.end()) {
    unreadable_.erase(u);
  } else {
    return;
  }
  // The key is now missing from values_, which is how Commit knows to delete the row. For a key
  // that was never saved the delete matches nothing.
  if (!dirty_.contains(key)) dirty_.emplace(key);
  AfterWrite();
}

void Store::EraseAll() {
  if (values_.empty() && unreadable_.empty() && dirty_.empty()) return;
  values_.clear();
  unreadable_.clear();
  // Earlier marks are covered by deleting the whole table. Keys set afterwards are marked anew,
  // and Commit writes them after that delete.
  dirty_.clear();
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

// Writes everything or nothing. On failure dirty_ and clearAll_ are kept, so the next call tries
// the same changes again; without a database the marks are dropped, as they could not be written
// later.
bool Store::Commit() {
  if (!hasPending()) return true;
  if (!db_) {
    // In memory only: there is nowhere to write to.
    dirty_.clear();
    clearAll_ = false;
    return false;
  }
  auto run = [&](sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    // The reset makes the statement usable for the next key, and clearing drops pointers that were
    // bound without a copy.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };
  // Takes the write lock at once, so another writer shows up here, after at most the busy timeout,
  // and not halfway through the changes.
  int rc = Exec("BEGIN IMMEDIATE");
  if (rc == SQLITE_OK && clearAll_) rc = run(eraseAll_);
  for (auto k = dirty_.begin(); rc == SQLITE_OK && k != dirty_.end(); ++k) {
    const std::string& key = *k;
    auto it = values_.find(key);
    if (it == values_.end()) {
      // SQLITE_STATIC makes no copy: the key lives in dirty_ and the value in values_, and neither
      // changes during the loop.
      sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      rc = run(erase_);
      continue;
    }
    const Value& v = it->second;
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 2, KindName(v.kind), -1, SQLITE_STATIC);
    switch (v.kind) {
      case Kind::Int: sqlite3_bind_int(upsert_, 3, v.i); break;
      // Widening is exact, so Load gets the same number back: 0.1f is stored as
      // 0.10000000149011612.
      case Kind::Float: sqlite3_bind_double(upsert_, 3, static_cast<double>(v.f)); break;
      case Kind::String:
        sqlite3_bind_text(upsert_, 3, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC);
        break;
    }
    rc = run(upsert_);
  }
  if (rc == SQLITE_OK) rc = Exec("COMMIT");
  if (rc != SQLITE_OK) {
    // Copied before the rollback, which would overwrite the connection's last error.
    std::string message = sqlite3_errmsg(db_);
    // Autocommit is off while a transaction is open. After a failed BEGIN there is none to roll
    // back.
    if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    Report("saved", rc, message);
    return false;
  }
  dirty_.clear();
  clearAll_ = false;
  ++commits_;
  uncheckpointed_ = true;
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
    if (s.open()) s.Commit();
  }
  void OnEndOfFrame() override {
    Store& s = TheStore();
    if (s.open()) s.Commit();
  }
  void OnSceneUnloading() override { TheStore().CommitAndCheckpoint(); }
  void OnApplicationPause(bool paused) override {
    // Set before the commit, so that writes arriving later in the pause take the immediate path in
    // AfterWrite. Resuming returns to one commit per frame.
    TheStore().SetPaused(paused);
    if (paused) TheStore().CommitAndCheckpoint();
  }
  void OnApplicationQuit() override { TheStore().CommitAndCheckpoint(); }
};
IH_WORLD_SYSTEM(PrefsCommitter, 1000);

}  // namespace

// A key of another kind reads as missing: after SetInt on a key, GetFloat returns its default. The
// setters, in contrast, replace the kind along with the value.
int Prefs::GetInt(std::string_view key, int defaultValue) {
  const Value* v = Opened().Find(key);
  return v && v->kind == Kind::Int ? v->i : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
  const Value* v = Opened().Find(key);
  return v && v->kind == Kind::Float ? v->f : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  const Value* v = Opened().Find(key);
  return v && v->kind == Kind::String ? v->s : std::string(defaultValue);
}

// Tells a stored empty string from a missing key, which GetString cannot do. out is left untouched
// on false.
bool Prefs::TryGetString(std::string_view key, std::string& out) {
  const Value* v = Opened().Find(key);
  if (!v || v->kind != Kind::String) return false;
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

bool Prefs::isOpen() { return TheStore().open(); }
std::string Prefs::filePath() { return TheStore().path(); }
bool Prefs::hasPendingWrites() { return TheStore().hasPending(); }
uint64_t Prefs::commitCount() { return TheStore().commits(); }
// Null while the store is closed or in memory only. The handle belongs to the store and ends with
// Close or the next Open.
sqlite3* Prefs::nativeHandle() { return TheStore().db(); }

}  // namespace ih
