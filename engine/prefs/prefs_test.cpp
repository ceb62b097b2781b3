/*
 * Drives the preference store through its public calls and checks the outcome from outside, with a
 * second SQLite connection, raw file bytes, the sqlite3 tool, child processes and captured log
 * entries. The fixture opens a store in a scratch folder and closes it before the folder goes.
 * Whether a write commits at once or waits for Tick depends on a World being alive, so the place
 * where a test declares its World matters. The later tests damage files, inject disk faults, take
 * the folder's lock or give up privileges, then compare the values in memory, the notice for the
 * player and the bytes left on disk.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/reflect/Json.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/testing/FaultyDisk.h"
#include "engine/testing/AllocCounter.h"
#include "engine/testing/GameProcess.h"
#include "engine/testing/ScratchDir.h"

namespace ih {
namespace {

namespace fs = std::filesystem;

// SQLite keeps the text of a CREATE TABLE as it was written, and the tests compare it character
// for character, so even a changed space here counts as another format. The value column has no
// declared type, which lets integers, reals and text stay what they were when inserted.
constexpr const char* kSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL CHECK(kind IN "
    "('int','float','string')), value NOT NULL)";

struct Progress {
  int level = 0;
  std::string car;
  std::vector<int> stars;
};
// The order of these fields is the order in the JSON text that RecordsAsJsonText expects: level,
// car, stars.
IH_RECORD(Progress) {
  t.Field("level", &Progress::level);
  t.Field("car", &Progress::car);
  t.Field("stars", &Progress::stars);
}

// Another connection to the same file, as an outside tool would hold it.
class Reader {
 public:
  // Opened read-only, so that looking at the store can neither create a file nor change one.
  explicit Reader(const std::string& path) { sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr); }
  ~Reader() { sqlite3_close(db_); }
  // Each row as "a|b|c".
  std::vector<std::string> Rows(const std::string& sql) const {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    // A query that doesn't compile fails the test and gives no rows, so a check that expects an
    // empty result cannot pass because of a mistyped query.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (c) row += '|';
        // A NULL column has no text and adds nothing after its separator: the row ('nullKind',
        // NULL) comes out as "nullKind|".
        if (const unsigned char* t = sqlite3_column_text(st, c)) row += reinterpret_cast<const char*>(t);
      }
      out.push_back(row);
    }
    sqlite3_finalize(st);
    return out;
  }
  double Double(const std::string& sql) const {
    sqlite3_stmt* st = nullptr;
    // Reads the stored real directly instead of through text, so no digits are rounded away.
    // Without a row the result stays NaN, which equals nothing and so fails an EXPECT_EQ.
    double d = std::nan("");
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      d = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    return d;
  }
  // Changes whenever another connection commits.
  long DataVersion() const {
    // SQLite keeps this number per connection, and commits made on the same connection don't
    // change it. Only two values taken from the same Reader can be compared.
    auto rows = Rows("PRAGMA data_version");
    return rows.empty() ? -1 : std::stol(rows[0]);
  }

 private:
  sqlite3* db_ = nullptr;
};

// Runs one or more statements on a connection of its own, creating the file when it is missing.
// Execution stops at the first failing statement. Closing the last connection also folds a WAL
// back into the main file, so callers can patch that file's bytes afterwards.
void RawExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) ADD_FAILURE() << sql << ": " << err;
  sqlite3_free(err);
  sqlite3_close(db);
}

std::string ReadFile(const fs::path& p) {
  // A missing file or a directory reads as empty. That lets the case with a directory in the
  // store's place compare before and after like the others.
  if (!fs::is_regular_file(p)) return {};
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Makes an SQL string literal by doubling inner quotes: it's becomes 'it''s'. The schema text
// needs this because its CHECK lists quoted kinds.
std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// A store with one value, as the game leaves it, then one header byte changed.
void WriteGoodStoreWithByte(const fs::path& f, size_t offset, unsigned char value) {
  // The row 'key1' is there so that the caller can tell an old store from a fresh one: after the
  // move aside, HasKey("key1") must be false.
  RawExec(f.string(),
          "PRAGMA journal_mode=WAL;" + std::string(kSchema) + "; INSERT INTO prefs VALUES('key1', 'int', 1);");
  std::string bytes = ReadFile(f);
  ASSERT_GT(bytes.size(), offset);
  bytes[offset] = static_cast<char>(value);
  WriteFile(f, bytes);
}

// The shell's "command -v" exits with 0 only when it finds the tool, and its output is discarded.
bool HaveSqliteCli() { return std::system("command -v sqlite3 >/dev/null 2>&1") == 0; }
std::string RunCli(const std::string& args) { return ih::testing::RunCommand("sqlite3 " + args).out; }

// Keeps a store open in a scratch folder while the test body runs. Tests that prepare the files
// themselves call Close or StartOver first, because an open store would hold the files and the
// folder's lock.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    dir_ = ih::testing::ScratchDir("prefs");
    ASSERT_TRUE(Prefs::Open(dir_.string()));
  }
  void TearDown() override {
    Prefs::Close();
    fs::remove_all(dir_);
    Log::SetConsole(true);
  }
  fs::path file() const { return dir_ / "prefs.sqlite3"; }
  uintmax_t WalSize() const {
    std::error_code ec;
    auto n = fs::file_size(dir_ / "prefs.sqlite3-wal", ec);
    // A missing WAL counts as size 0, the same as a truncated one: in both cases no commit waits
    // outside the main file.
    return ec ? 0 : n;
  }
  // Lists what was moved aside under the given tag: ".corrupt-" for damaged stores, ".refused-"
  // for those with foreign objects. Companion files are left out, so one moved store gives one
  // entry.
  std::vector<fs::path> Aside(const char* tag = ".corrupt-") const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      // The moved set: the file, with its companions beside it.
      if (name.find(tag) != std::string::npos && !name.ends_with("-wal") && !name.ends_with("-shm"))
        out.push_back(e.path());
    }
    // Directory order is unspecified; sorting makes aside[0] the same entry on each run.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Besides reading the values back from disk, this starts commitCount() at 0 again, which
  // FailingCommitsKeepTheValuesAndTryAgain relies on.
  void Reopen() {
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir_.string()));
  }
  // An empty folder again, with the store closed; with `save`, a save as the game leaves it in it.
  void StartOver(bool save);

  fs::path dir_;
};

TEST_F(PrefsTest, ValuesSurviveClosingAndReopening) {
  Prefs::SetInt("coins", -1234567);
  Prefs::SetFloat("volume", 0.35f);
  const char raw[] = "Ada\0Lovel\xC3\xA5";  // an inner NUL and UTF-8
  // The explicit length keeps the bytes behind the inner NUL and drops only the closing one. Built
  // from the pointer alone, the string would end after "Ada".
  const std::string name(raw, sizeof raw - 1);
  Prefs::SetString("name", name);
  Prefs::SetString("empty", "");
  Prefs::SetInt("", 7);  // an empty key is still a key
  Prefs::SetInt("changed", 1);
  // The second write replaces the kind along with the value, so after reopening the key reads as
  // text and an int read falls back to -1.
  Prefs::SetString("changed", "now text");
  Reopen();
  EXPECT_EQ(Prefs::GetInt("coins"), -1234567);
  EXPECT_EQ(Prefs::GetFloat("volume"), 0.35f);
  EXPECT_EQ(Prefs::GetString("name"), name);
  EXPECT_TRUE(Prefs::HasKey("empty"));
  EXPECT_EQ(Prefs::GetString("empty", "x"), "");
  EXPECT_EQ(Prefs::GetInt(""), 7);
  EXPECT_EQ(Prefs::GetString("changed"), "now text");
  EXPECT_EQ(Prefs::GetInt("changed", -1), -1);
}

TEST_F(PrefsTest, FloatsRoundTripExactly) {
  const float cases[] = {0.1f,
                         1.f / 3.f,
                         -0.f,
                         std::numeric_limits<float>::denorm_min(),
                         FLT_MIN,
                         FLT_MAX,
                         -FLT_MAX,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::nextafter(1.f, 2.f)};
  // No World is alive, so each write is committed before the reader looks.
  for (size_t i = 0; i < std::size(cases); ++i) Prefs::SetFloat("f" + std::to_string(i), cases[i]);
  Reader reader(file().string());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i]);
    // Each float has an exact double, so plain equality is the right test for the stored number.
    EXPECT_EQ(reader.Double("SELECT value FROM prefs WHERE key = 'f" + std::to_string(i) + "'"),
              static_cast<double>(cases[i]));
  }
  Reopen();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i]);
    // Compares bit patterns because 0.f == -0.f would hide a lost sign. The default of 42 matches
    // none of the cases, so a missing key shows up as well.
    EXPECT_EQ(std::bit_cast<uint32_t>(Prefs::GetFloat("f" + std::to_string(i), 42.f)),
              std::bit_cast<uint32_t>(cases[i]));
  }
}

TEST_F(PrefsTest, NaNIsRefusedAndTheOldValueStays) {
  Prefs::SetFloat("speed", 2.5f);
  LogCapture log;
  Prefs::SetFloat("speed", std::nanf(""));
  // A refused first write must not leave a key behind, while the refused second write above leaves
  // 2.5 in place.
  Prefs::SetFloat("fresh", std::nanf(""));
  EXPECT_TRUE(log.Contains("Preference 'speed' cannot hold NaN"));
  EXPECT_EQ(Prefs::GetFloat("speed"), 2.5f);
  EXPECT_FALSE(Prefs::HasKey("fresh"));
  Reopen();
  EXPECT_EQ(Prefs::GetFloat("speed"), 2.5f);
}

TEST_F(PrefsTest, ReadWithAnotherTypeGivesTheDefaultAndSaysSoOnce) {
  World world;
  Prefs::SetInt("i", 5);
  Prefs::SetFloat("f", 5.f);
  Prefs::SetString("s", "5");
  // Commits the three writes now, so that the count taken next can change only if one of the reads
  // below writes something.
  world.Tick(1 / 60.f);
  const uint64_t commits = Prefs::commitCount();
  LogCapture log;
  // Six wrong reads follow, two per key, and only the first of each pair is logged. Their order
  // decides the messages checked below: 'i' is first read as a float, 'f' and 's' as an int.
  EXPECT_EQ(Prefs::GetFloat("i", -1.f), -1.f);
  EXPECT_EQ(Prefs::GetString("i", "d"), "d");
  EXPECT_EQ(Prefs::GetInt("f", -1), -1);
  EXPECT_EQ(Prefs::GetString("f", "d"), "d");
  EXPECT_EQ(Prefs::GetInt("s", -1), -1);
  EXPECT_EQ(Prefs::GetFloat("s", -1.f), -1.f);
  for (const char* k : {"i", "f", "s"}) EXPECT_TRUE(Prefs::HasKey(k)) << k;
  // Reads of the stored kind are untouched.
  EXPECT_EQ(Prefs::GetInt("i", -1), 5);
  EXPECT_EQ(Prefs::GetFloat("f", -1.f), 5.f);
  EXPECT_EQ(Prefs::GetString("s", "d"), "5");

  // One warning per key, naming it; games read their values every frame.
  ASSERT_EQ(log.entries().size(), 3u);
  for (const LogEntry& e : log.entries()) EXPECT_EQ(e.level, LogLevel::Warning);
  EXPECT_EQ(log.entries()[0].message, "Preference 'i' holds an int, not a float; it reads as missing");
  EXPECT_EQ(log.entries()[1].message, "Preference 'f' holds a float, not an int; it reads as missing");
  EXPECT_EQ(log.entries()[2].message, "Preference 's' holds a string, not an int; it reads as missing");
  world.Tick(1 / 60.f);
  EXPECT_FALSE(Prefs::hasPendingWrites());  // nothing is written on a read
  EXPECT_EQ(Prefs::commitCount(), commits);

  // Writing the key again makes a wrong read worth saying again.
  Prefs::SetFloat("i", 1.f);
  // The key ends up holding an int again, as it did when the first warning came, so it is the
  // writing that makes the next wrong read count as news.
  Prefs::SetInt("i", 6);
  log.Clear();
  EXPECT_EQ(Prefs::GetFloat("i", -1.f), -1.f);
  EXPECT_EQ(log.entries().size(), 1u);
}

TEST_F(PrefsTest, ReadsCreateNoKeysAndWriteNothing) {
  World world;
  Reader reader(file().string());
  // Taken before the reads, so that any commit they caused would show as another version on this
  // same connection.
  const long version = reader.DataVersion();
  EXPECT_EQ(Prefs::GetInt("missing", 3), 3);
  EXPECT_EQ(Prefs::GetFloat("missing", 3.f), 3.f);
  EXPECT_EQ(Prefs::GetString("missing", "three"), "three");
  Progress p;
  EXPECT_FALSE(Prefs::GetRecord("missing", p));
  EXPECT_FALSE(Prefs::HasKey("missing"));
  EXPECT_FALSE(Prefs::hasPendingWrites());
  world.Tick(1 / 60.f);
  EXPECT_EQ(Prefs::commitCount(), 0u);
  EXPECT_EQ(reader.DataVersion(), version);
  EXPECT_TRUE(reader.Rows("SELECT key FROM prefs").empty());
}

TEST_F(PrefsTest, WritesReachTheFileInOneCommitAtTheEndOfTheFrame) {
  // While this World lives, writes wait for the end of Tick. Without it the three writes below
  // would commit one by one.
  World world;
  Reader reader(file().string());
  Prefs::SetInt("a", 1);
  Prefs::SetInt("b", 2);
  // Replaces the 1 still waiting for 'a'. The frame's single commit then holds a = 3 and b = 2.
  Prefs::SetInt("a", 3);
  EXPECT_EQ(Prefs::GetInt("a"), 3);  // visible at once in memory
  EXPECT_TRUE(reader.Rows("SELECT key FROM prefs").empty());

  long version = reader.DataVersion();
  world.Tick(1 / 60.f);
  EXPECT_EQ(Prefs::commitCount(), 1u);
  EXPECT_NE(reader.DataVersion(), version);
  EXPECT_EQ(reader.Rows("SELECT key, value FROM prefs ORDER BY key"), (std::vector<std::string>{"a|3", "b|2"}));

  // A frame without changes, and writes of the values already stored, touch nothing.
  version = reader.DataVersion();
  world.Tick(1 / 60.f);
  // The value is already stored, so nothing becomes pending and the commit count stays at 1.
  Prefs::SetInt("a", 3);
  world.Tick(1 / 60.f);
  EXPECT_EQ(Prefs::commitCount(), 1u);
  EXPECT_EQ(reader.DataVersion(), version);

  Prefs::SetFloat("z", 0.f);
  // Equality would take -0 for the 0 just written and drop the change; the sign bit read back from
  // the file shows that it was kept. Both writes share one commit, which makes the count 2.
  Prefs::SetFloat("z", -0.f);  // another bit pattern: a change
  world.Tick(1 / 60.f);
  EXPECT_EQ(Prefs::commitCount(), 2u);
  EXPECT_TRUE(std::signbit(reader.Double("SELECT value FROM prefs WHERE key = 'z'")));
}

TEST_F(PrefsTest, WithoutAWorldWritesCommitAtOnce) {
  Reader reader(file().string());
  Prefs::SetString("k", "v");
  EXPECT_EQ(Prefs::commitCount(), 1u);
  EXPECT_EQ(reader.Rows("SELECT value FROM prefs WHERE key = 'k'"), std::vector<std::string>{"v"});
}

TEST_F(PrefsTest, AWorldEndingCommitsWhatItsLastFrameLeft) {
  Reader reader(file().string());
  {
    World world;
    world.Tick(1 / 60.f);
    // Written after the last Tick, so no frame end remains to commit it; the World's end at the
    // closing brace has to.
    Prefs::SetInt("late", 9);
    EXPECT_EQ(Prefs::commitCount(), 0u);
  }
  EXPECT_EQ(Prefs::commitCount(), 1u);
  EXPECT_EQ(reader.Rows("SELECT value FROM prefs"), std::vector<std::string>{"9"});
}

TEST_F(PrefsTest, DeletionsReachTheFileInOrder) {
  World world;
  Reader reader(file().string());
  for (const char* k : {"a", "b", "c"}) Prefs::SetInt(k, 1);
  world.Tick(1 / 60.f);
  Prefs::DeleteKey("a");
  // Deleting an unknown key is allowed and leaves the other rows alone.
  Prefs::DeleteKey("never-there");
  EXPECT_FALSE(Prefs::HasKey("a"));
  world.Tick(1 / 60.f);
  EXPECT_EQ(reader.Rows("SELECT key FROM prefs ORDER BY key"), (std::vector<std::string>{"b", "c"}));

  // Everything goes, then a key written in the same frame survives the clearing.
  Prefs::DeleteAll();
  // The clearing and this write go out in one commit. Applied in the opposite order, the clearing
  // would take 'd' with it.
  Prefs::SetInt("d", 4);
  EXPECT_FALSE(Prefs::HasKey("b"));
  world.Tick(1 / 60.f);
  EXPECT_EQ(reader.Rows("SELECT key, value FROM prefs"), std::vector<std::string>{"d|4"});
  Reopen();
  EXPECT_FALSE(Prefs::HasKey("b"));
  EXPECT_EQ(Prefs::GetInt("d"), 4);
}

TEST_F(PrefsTest, StoredWithTheSqliteTypeOfItsKind) {
  Prefs::SetInt("i", 42);
  Prefs::SetFloat("f", 1.5f);
  Prefs::SetString("s", "hello");
  Reader reader(file().string());
  // 1.5 is exact in binary, so its text form has no rounding to worry about.
  EXPECT_EQ(reader.Rows("SELECT key, kind, typeof(value), value FROM prefs ORDER BY key"),
            (std::vector<std::string>{"f|float|real|1.5", "i|int|integer|42", "s|string|text|hello"}));
}

TEST_F(PrefsTest, SchemaIsExactlyTheFileFormat) {
  Reader reader(file().string());
  EXPECT_EQ(reader.Rows("SELECT sql FROM sqlite_schema WHERE name = 'prefs'"), std::vector<std::string>{kSchema});
  EXPECT_EQ(reader.Rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  // The skip comes after the checks that need no tool, so those still run on a machine without it.
  if (!HaveSqliteCli()) GTEST_SKIP() << "the sqlite3 command line tool is not installed";
  EXPECT_EQ(RunCli("'" + file().string() + "' .schema"), std::string(kSchema) + ";\n");
}

TEST_F(PrefsTest, AnotherProcessSeesEachCommittedFrame) {
  if (!HaveSqliteCli()) GTEST_SKIP() << "the sqlite3 command line tool is not installed";
  World world;
  Prefs::SetInt("coins", 250);
  Prefs::SetString("car", "Brute");
  world.Tick(1 / 60.f);
  // The tool opens the file read-only, so its visit cannot alter the store that the game still has
  // open.
  const std::string query = "-readonly '" + file().string() + "' \"SELECT key, value FROM prefs ORDER BY key\"";
  EXPECT_EQ(RunCli(query), "car|Brute\ncoins|250\n");
  Prefs::SetInt("coins", 300);
  world.Tick(1 / 60.f);
  EXPECT_EQ(RunCli(query), "car|Brute\ncoins|300\n");
}

TEST_F(PrefsTest, ACommittedFrameSurvivesTheProcessBeingKilled) {
  Prefs::Close();  // a connection must not cross a fork
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Prefs::Open(dir_.string());
    World world;
    Prefs::SetInt("kept", 1);
    world.Tick(1 / 60.f);
    Prefs::SetInt("lost", 2);  // the frame never ends
    // A SIGKILL runs no destructors, so the World cannot commit 'lost' on its way out. Only what
    // Tick committed can be found afterwards.
    raise(SIGKILL);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Makes sure that the child died from the signal; a normal exit would prove nothing about being
  // killed.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  EXPECT_EQ(Prefs::GetInt("kept"), 1);
  EXPECT_FALSE(Prefs::HasKey("lost"));
}

// Writes from inside the pause callback, so the test can tell whether the store commits after the
// callbacks have run. A commit made before them would miss this value.
class Saver : public Behaviour {
 public:
  void OnApplicationPause(bool paused) override {
    if (paused) Prefs::SetInt("savedOnPause", 1);
  }
};

TEST_F(PrefsTest, PauseQuitAndSceneLoadCheckpoint) {
  struct Case {
    const char* name;
    void (*trigger)(World&);
  };
  const Case cases[] = {
      {"pause", [](World& w) { w.SendApplicationPause(true); }},
      {"quit", [](World& w) { w.SendApplicationQuit(); }},
      {"scene load", [](World& w) { w.LoadSceneNow("Next"); }},
      {"Save", [](World&) { Prefs::Save(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    // Accepts any scene name, so that LoadSceneNow has a builder to call for "Next".
    world.SetSceneBuilder([](World&, const std::string&) { return true; });
    Prefs::SetInt(c.name, 1);
    world.Tick(1 / 60.f);
    // The commit must still be sitting in the WAL here. Otherwise the zero after the trigger would
    // show nothing about a checkpoint.
    ASSERT_GT(WalSize(), 0u);
    c.trigger(world);
    EXPECT_EQ(WalSize(), 0u);
  }
}

TEST_F(PrefsTest, WritesInPauseCallbacksAreMadeDurableAtOnce) {
  World world;
  (new GameObject("saver"))->AddComponent<Saver>();
  world.Tick(1 / 60.f);
  Reader reader(file().string());
  world.SendApplicationPause(true);
  // No Tick lies between the callback and this read, so the value can only have come from the
  // commit made by the pause itself.
  EXPECT_EQ(reader.Rows("SELECT value FROM prefs WHERE key = 'savedOnPause'"), std::vector<std::string>{"1"});
  EXPECT_EQ(WalSize(), 0u);
  world.SendApplicationPause(false);
  Prefs::SetInt("afterResume", 1);
  EXPECT_TRUE(Prefs::hasPendingWrites());  // back to the frame's commit
}

TEST_F(PrefsTest, DamagedStoreIsMovedAsideAndAFreshOneStarts) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& file);
    bool movedAside;
  };
  const Case cases[] = {
      {"not a database",
       [](const fs::path& f) {
         std::string junk(3000, '\0');
         // A repeatable pattern, 0, 138, 25 and so on. It doesn't begin with the text that opens
         // an SQLite file, so the file is not taken for a database.
         for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) % 251);
         WriteFile(f, junk);
         // The companion must move along with the main file; left behind, it would sit beside the
         // fresh store.
         WriteFile(f.string() + "-wal", "wal junk");
       },
       true},
      {"wrong schema", [](const fs::path& f) { RawExec(f.string(), "CREATE TABLE prefs(key TEXT, value);"); }, true},
      {"someone else's database", [](const fs::path& f) { RawExec(f.string(), "CREATE TABLE scores(x);"); }, true},
      {"damaged page",
       [](const fs::path& f) {
         // One transaction with 300 rows of 200 characters each, about 60 kB of text, makes a
         // table that spans many pages.
         std::string sql = "BEGIN;" + std::string(kSchema) + ";";
         for (int i = 0; i < 300; ++i)
           sql += "INSERT INTO prefs VALUES('key" + std::to_string(i) + "', 'string', '" + std::string(200, 'x') +
                  "');";
         RawExec(f.string(), sql + "COMMIT;");
         std::string bytes = ReadFile(f);
         ASSERT_GT(bytes.size(), 4 * 4096u);
         // Overwrites bytes 8192 to 16383, the third and fourth page at 4096 bytes each. The
         // header and the schema on the first page stay readable, so the damage lies deeper than a
         // check of the header would look.
         for (size_t i = 2 * 4096; i < 4 * 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
         WriteFile(f, bytes);
       },
       true},
      {"a directory in its place", [](const fs::path& f) { fs::create_directories(f / "inside"); }, true},
      // Header bytes SQLite refuses to read a file with: the read version and the schema format.
      {"read version 3", [](const fs::path& f) { WriteGoodStoreWithByte(f, 19, 3); }, true},
      {"schema format 5", [](const fs::path& f) { WriteGoodStoreWithByte(f, 47, 5); }, true},
      {"empty file", [](const fs::path& f) { WriteFile(f, ""); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver(false);
    c.make(file());
    // Read before Open, since Open may move the file. The copy set aside must have these same
    // bytes.
    const std::string original = ReadFile(file());

    LogCapture log;
    EXPECT_TRUE(Prefs::Open(dir_.string()));
    std::vector<fs::path> aside = Aside();
    if (!c.movedAside) {
      EXPECT_TRUE(aside.empty());
      EXPECT_TRUE(log.entries().empty());
    } else {
      ASSERT_FALSE(aside.empty());
      EXPECT_EQ(ReadFile(aside[0]), original);
      if (c.name == std::string("not a database")) {
        EXPECT_EQ(ReadFile(aside[0].string() + "-wal"), "wal junk");
      }
      // One entry tells the whole event, with both the old path and the new one in it, so the
      // player's save can be found again.
      ASSERT_EQ(log.entries().size(), 1u);
      const LogEntry e = log.entries()[0];
      EXPECT_EQ(e.level, LogLevel::Error);
      EXPECT_NE(e.message.find("'" + file().string() + "'"), std::string::npos) << e.message;
      EXPECT_NE(e.message.find("'" + aside[0].string() + "'"), std::string::npos) << e.message;
    }
    EXPECT_FALSE(Prefs::HasKey("key1"));
    Prefs::SetInt("fresh", 1);
    // Shows that the fresh store is a working file and not just values in memory.
    Reopen();
    EXPECT_EQ(Prefs::GetInt("fresh"), 1);
  }
}

TEST_F(PrefsTest, RowsAnOutsideToolGotWrongAreIgnoredOneByOne) {
  Prefs::Close();
  // Rows the table's own rules forbid get in through a laxer table of the same layout, whose
  // definition is then put back.
  fs::remove(file());
  // The numbers are chosen for their ranges: 1099511627776 is 2 to the power of 40 and doesn't fit
  // a 32-bit int, 1e300 is beyond FLT_MAX, and the whole number 3 under 'float' is usable and must
  // read as 3. Turning on writable_schema is what permits the UPDATE of the stored definition.
  // Both definitions have the same three columns, so the rows stay readable under the new text.
  RawExec(file().string(),
          "PRAGMA journal_mode=WAL;"
          "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value);"
          "INSERT INTO prefs VALUES('good', 'int', 5);"
          "INSERT INTO prefs VALUES('textAsInt', 'int', 'abc');"
          "INSERT INTO prefs VALUES('huge', 'int', 1099511627776);"
          "INSERT INTO prefs VALUES('wholeFloat', 'float', 3);"
          "INSERT INTO prefs VALUES('tooBigFloat', 'float', 1e300);"
          "INSERT INTO prefs VALUES('blob', 'string', x'00ff');"
          "INSERT INTO prefs VALUES('unknownKind', 'bool', 1);"
          "INSERT INTO prefs VALUES('nullValue', 'int', NULL);"
          "INSERT INTO prefs VALUES('nullKind', NULL, 1);"
          "INSERT INTO prefs VALUES(NULL, 'int', 1);"
          "INSERT INTO prefs VALUES('last', 'string', 'kept');"
          "PRAGMA writable_schema = ON;"
          "UPDATE sqlite_schema SET sql = " + Quoted(kSchema) + " WHERE name = 'prefs';");
  {
    Reader reader(file().string());
    // A new connection has to see the replaced definition, or Open would be judging a foreign
    // table instead of bad rows. The braces close this reader before the store opens.
    ASSERT_EQ(reader.Rows("SELECT sql FROM sqlite_schema WHERE name = 'prefs'"), std::vector<std::string>{kSchema});
  }
  LogCapture log;
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  EXPECT_EQ(Prefs::GetInt("good"), 5);
  EXPECT_EQ(Prefs::GetFloat("wholeFloat"), 3.f);
  EXPECT_EQ(Prefs::GetString("last"), "kept");
  for (const char* k : {"textAsInt", "huge", "tooBigFloat", "blob", "unknownKind", "nullValue", "nullKind"}) {
    EXPECT_FALSE(Prefs::HasKey(k)) << k;
    EXPECT_TRUE(log.Contains(std::string("Preference '") + k + "'")) << k;
  }
  EXPECT_TRUE(log.Contains("has an unknown kind 'bool'"));
  EXPECT_TRUE(log.Contains("has no usable key (stored as null)"));
  // Bad rows are warnings, not errors: the store stays in place and goes on saving.
  for (const LogEntry& e : log.entries()) EXPECT_EQ(e.level, LogLevel::Warning) << e.message;
  EXPECT_TRUE(Aside().empty());
  EXPECT_TRUE(Prefs::savingProblem().empty());
  // Deleting or writing such a key replaces the row; nothing else is rewritten.
  Prefs::DeleteKey("huge");
  // Neither key was loaded, yet both changes must reach their rows: 'huge' disappears and
  // 'unknownKind' turns into an int. The other skipped rows stay in the file as the outside tool
  // left them, including the one with the null key, which sorts first as "|int".
  Prefs::SetInt("unknownKind", 2);
  Reader reader(file().string());
  EXPECT_EQ(reader.Rows("SELECT key, kind FROM prefs ORDER BY key"),
            (std::vector<std::string>{"|int", "blob|string", "good|int", "last|string", "nullKind|", "nullValue|int",
                                      "textAsInt|int", "tooBigFloat|float", "unknownKind|int", "wholeFloat|float"}));
  // (IS NULL would be answered from the NOT NULL in the schema, not from the row.)
  EXPECT_EQ(reader.Rows("SELECT count(*) FROM prefs WHERE typeof(key) = 'null'"), std::vector<std::string>{"1"});
}

TEST_F(PrefsTest, FailingCommitsKeepTheValuesAndTryAgain) {
  // The statements in fail and heal run on the store's own connection through nativeHandle(),
  // because both settings belong to one connection and would have no effect from another.
  struct Case {
    const char* name;
    const char* fail;
    const char* heal;
    const char* notice;
  };
  // A page limit at the current size is a full disk to SQLite.
  const Case cases[] = {
      {"disk full", "PRAGMA max_page_count = 1", "PRAGMA max_page_count = 1000000",
       "Progress will not be saved: the disk is full."},
      {"read-only", "PRAGMA query_only = 1", "PRAGMA query_only = 0",
       "Progress will not be saved: the save folder or file may not be written."},
  };
  // 100000 bytes need some 25 new pages of 4096 bytes. A short value could fit into space the file
  // already has and be saved in spite of the page limit.
  const std::string big(100000, 'g');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reopen();
    World world;
    ASSERT_EQ(sqlite3_exec(Prefs::nativeHandle(), c.fail, nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture log;
    Prefs::SetString(c.name, big);
    world.Tick(1 / 60.f);
    Prefs::SetInt("more", 1);
    world.Tick(1 / 60.f);
    // Two frames ended with unsaved changes, but the problem is logged once.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
    EXPECT_NE(log.entries()[0].message.find("could not be saved"), std::string::npos) << log.entries()[0].message;
    EXPECT_EQ(Prefs::savingProblem(), c.notice);
    EXPECT_EQ(Prefs::GetString(c.name), big);
    EXPECT_TRUE(Prefs::hasPendingWrites());
    EXPECT_EQ(Prefs::commitCount(), 0u);

    ASSERT_EQ(sqlite3_exec(Prefs::nativeHandle(), c.heal, nullptr, nullptr, nullptr), SQLITE_OK);
    // After so few failures the very next frame tries again and succeeds. The longer waits are
    // tested in ASaveThatKeepsFailingIsTriedAtGrowingIntervals.
    world.Tick(1 / 60.f);
    EXPECT_FALSE(Prefs::hasPendingWrites());
    Reader reader(file().string());
    EXPECT_EQ(reader.Rows("SELECT length(value) FROM prefs WHERE key = '" + std::string(c.name) + "'"),
              std::vector<std::string>{std::to_string(big.size())});
    EXPECT_EQ(Prefs::savingProblem(), "");
    ASSERT_EQ(log.entries().size(), 2u);
    // The recovery is logged once too, as information, and the notice for the player becomes
    // empty.
    EXPECT_EQ(log.entries()[1].level, LogLevel::Info);
    EXPECT_EQ(log.entries()[1].message, "Progress is saved again in '" + file().string() + "'");
  }
}

TEST_F(PrefsTest, RecordsAsJsonText) {
  Progress saved{4, "Brute", {3, 2, 0}};
  Prefs::SetRecord("progress", saved);
  EXPECT_EQ(Prefs::GetString("progress"), R"({"level":4,"car":"Brute","stars":[3,2,0]})");
  Reopen();
  Progress loaded;
  ASSERT_TRUE(Prefs::GetRecord("progress", loaded));
  EXPECT_EQ(loaded.level, 4);
  EXPECT_EQ(loaded.car, "Brute");
  EXPECT_EQ(loaded.stars, (std::vector<int>{3, 2, 0}));

  struct Bad {
    const char* text;
    const char* why;
  };
  // The second member must appear in the warning: "/level" points at the field with the wrong
  // type, and "/" at the whole text when it isn't an object.
  const Bad bad[] = {{"{\"level\": 4,", "not valid JSON"}, {R"({"level":"four"})", "/level"}, {"[1,2]", "/"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    Prefs::SetString("progress", b.text);
    LogCapture log;
    // Filled with values that no text here contains, so a failed read that had written part of the
    // record would show.
    Progress untouched{9, "keep", {}};
    EXPECT_FALSE(Prefs::GetRecord("progress", untouched));
    EXPECT_EQ(untouched.level, 9);
    EXPECT_EQ(untouched.car, "keep");
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::Warning);
    const std::string m = log.entries()[0].message;
    EXPECT_NE(m.find("'progress' is not a valid record, ignoring it: "), std::string::npos) << m;
    EXPECT_NE(m.find(b.why), std::string::npos) << m;
  }
  Prefs::SetInt("progress", 1);
  Progress p;
  LogCapture log;
  EXPECT_FALSE(Prefs::GetRecord("progress", p));  // not a string: missing
  EXPECT_TRUE(log.Contains("Preference 'progress' holds an int, not a string; it reads as missing"));
}

TEST_F(PrefsTest, OpensLazilyInTheDataDirectory) {
  Prefs::Close();
  const fs::path dataDir = dir_ / "data";
  const char* old = std::getenv("IRONHOLD_DATA_DIR");
  // Copied, because the setenv below may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("IRONHOLD_DATA_DIR", dataDir.c_str(), 1);
  {
    World world;  // a world that never touches the store leaves no file behind
    world.Tick(1 / 60.f);
    world.SendApplicationQuit();
  }
  EXPECT_FALSE(Prefs::isOpen());
  EXPECT_FALSE(fs::exists(dataDir / "prefs.sqlite3"));
  // The first use opens the store: the folder and the file appear now, not when the World ran.
  Prefs::SetInt("x", 1);
  EXPECT_EQ(Prefs::filePath(), (dataDir / "prefs.sqlite3").string());
  EXPECT_TRUE(fs::exists(dataDir / "prefs.sqlite3"));
  // Closed before the variable goes back, so the store opened under the temporary folder doesn't
  // outlive this setting.
  Prefs::Close();
  if (old)
    setenv("IRONHOLD_DATA_DIR", saved.c_str(), 1);
  else
    unsetenv("IRONHOLD_DATA_DIR");
}

TEST_F(PrefsTest, AStoreThatCannotBeCreatedRunsInMemory) {
  Prefs::Close();
  // A path below a regular file cannot be created by any user, root included. Taking away
  // permissions would not stop root.
  WriteFile(dir_ / "blocker", "a file where a directory should be");
  LogCapture log;
  EXPECT_FALSE(Prefs::Open((dir_ / "blocker" / "sub").string()));
  EXPECT_TRUE(log.Contains("preferences are kept in memory only"));
  Prefs::SetInt("k", 3);
  EXPECT_EQ(Prefs::GetInt("k"), 3);
  Prefs::Save();
  EXPECT_EQ(Prefs::nativeHandle(), nullptr);
}

// ---- when the file cannot be written, or is not the game's

using ih::testing::FaultyDisk;

// A save as the game leaves it: committed, checkpointed and closed.
void MakeSave(const fs::path& dir) {
  Prefs::Open(dir.string());
  Prefs::SetInt("money", 412);
  Prefs::SetString("car", "Brute");
  Prefs::Close();
}

// Closes first, so that no open store is working on the files being removed. The store is closed
// again when this returns, which leaves the caller free to prepare the folder before Open.
void PrefsTest::StartOver(bool save) {
  Prefs::Close();
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  if (save) MakeSave(dir_);
}

// Rewrites the file with one byte changed. The ASSERT leaves only this helper when the file is too
// short; the test then goes on with the failure recorded.
void SetByte(const fs::path& f, size_t offset, unsigned char value) {
  std::string bytes = ReadFile(f);
  ASSERT_GT(bytes.size(), offset);
  bytes[offset] = static_cast<char>(value);
  WriteFile(f, bytes);
}

// Looks at errors alone, so the same text in a warning or an information entry doesn't count.
bool HasErrorContaining(const LogCapture& log, const std::string& text) {
  for (const LogEntry& e : log.entries())
    if (e.level == LogLevel::Error && e.message.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(PrefsTest, AStoreThatCannotBeWrittenIsReadKeptAndWrittenOnceItCanBe) {
  struct Case {
    const char* name;
    // Both get the folder and the disk, since some cases change files and others only switch the
    // fault. Each heal undoes its make, so the same store can be saved to afterwards.
    std::function<void(const fs::path& dir, FaultyDisk&)> make, heal;
    const char* why;
  };
  const Case cases[] = {
      {"read-only disk", [](const fs::path&, FaultyDisk& d) { d.Set(FaultyDisk::Fault::ReadOnly); },
       [](const fs::path&, FaultyDisk& d) { d.Set(FaultyDisk::Fault::None); }, "the disk is read-only"},
      {"full disk", [](const fs::path&, FaultyDisk& d) { d.Set(FaultyDisk::Fault::Full); },
       [](const fs::path&, FaultyDisk& d) { d.Set(FaultyDisk::Fault::None); }, "the disk is full"},
      // Byte 18 above 2: SQLite reads the file but refuses to write it.
      {"newer write version", [](const fs::path& dir, FaultyDisk&) { SetByte(dir / "prefs.sqlite3", 18, 3); },
       [](const fs::path& dir, FaultyDisk&) { SetByte(dir / "prefs.sqlite3", 18, 2); },
       "the save file is in a newer format that this game can only read"},
      {"a directory as its WAL",
       [](const fs::path& dir, FaultyDisk&) { fs::create_directory(dir / "prefs.sqlite3-wal"); },
       [](const fs::path& dir, FaultyDisk&) { fs::remove(dir / "prefs.sqlite3-wal"); },
       "'prefs.sqlite3-wal' beside the save file is not a file"},
      // SQLite reads through a -shm it cannot use, but does not write.
      {"a directory as its WAL index",
       [](const fs::path& dir, FaultyDisk&) { fs::create_directory(dir / "prefs.sqlite3-shm"); },
       [](const fs::path& dir, FaultyDisk&) { fs::remove(dir / "prefs.sqlite3-shm"); },
       "'prefs.sqlite3-shm' beside the save file is not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver(true);
    FaultyDisk disk(dir_);
    c.make(dir_, disk);
    // Taken after make, so a byte patched by the case belongs to the expected content.
    const std::string original = ReadFile(file());

    LogCapture log;
    // False here means only that changes won't reach the file. The two reads below still find the
    // saved values.
    EXPECT_FALSE(Prefs::Open(dir_.string()));
    EXPECT_EQ(Prefs::GetInt("money"), 412);
    EXPECT_EQ(Prefs::GetString("car"), "Brute");
    EXPECT_EQ(Prefs::savingProblem(), std::string("Progress will not be saved: ") + c.why + ".");
    EXPECT_TRUE(
        HasErrorContaining(log, std::string("Progress will not be saved: ") + c.why + " ('" + file().string() + "'"));
    {
      World world;
      Prefs::SetInt("money", 500);
      EXPECT_EQ(Prefs::GetInt("money"), 500);
      for (int i = 0; i < 10; ++i) world.Tick(1 / 60.f);
      // Several retries failed meanwhile; the player is still told why.
      EXPECT_EQ(Prefs::savingProblem(), std::string("Progress will not be saved: ") + c.why + ".");
      // Ten frames with a change waiting must leave the file byte for byte as it was, and a store
      // that is merely unwritable must not be moved aside.
      EXPECT_EQ(ReadFile(file()), original);
      EXPECT_TRUE(Aside().empty());
      EXPECT_TRUE(Aside(".refused-").empty());

      // Saving is tried again at a later frame, without anyone asking.
      c.heal(dir_, disk);
      // The waits between tries grow, so the next one may be some frames away. The limit of 200
      // frames ends the loop if saving doesn't come back.
      for (int i = 0; i < 200 && Prefs::hasPendingWrites(); ++i) world.Tick(1 / 60.f);
      EXPECT_FALSE(Prefs::hasPendingWrites());
      EXPECT_EQ(Prefs::savingProblem(), "");
    }
    Reader reader(file().string());
    // 'car' was not written since Open, so finding it beside the new 500 shows that the change
    // went into the old store and not into an empty one.
    EXPECT_EQ(reader.Rows("SELECT key, value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"car|Brute", "money|500"}));
  }
}

TEST_F(PrefsTest, ASaveThatKeepsFailingIsTriedAtGrowingIntervals) {
  FaultyDisk disk(dir_);
  // Opened again after the FaultyDisk exists, so that the store's file operations go through it.
  Reopen();  // through the disk
  World world;
  Prefs::SetInt("money", 1);
  world.Tick(1 / 60.f);
  ASSERT_EQ(Prefs::commitCount(), 1u);

  disk.Set(FaultyDisk::Fault::Full);
  const uint64_t before = disk.failures();
  for (int i = 0; i < 600; ++i) {
    // A new value each frame keeps changes waiting throughout. The last one is 2 + 599 = 601, the
    // value the file must hold in the end.
    Prefs::SetInt("money", 2 + i);  // a pick-up every frame
    world.Tick(1 / 60.f);
  }
  const uint64_t failed = disk.failures() - before;
  // Both bounds matter over these 600 frames: too few failures would mean that saving was given
  // up, and too many that each frame paid for a failing write.
  EXPECT_GE(failed, 4u);
  EXPECT_LT(failed, 60u);  // not one failing write per frame
  EXPECT_EQ(Prefs::savingProblem(), "Progress will not be saved: the disk is full.");

  disk.Set(FaultyDisk::Fault::None);
  int frames = 0;
  // The cap of 300 frames keeps the test from hanging if saving never recovers.
  while (Prefs::hasPendingWrites() && frames < 300) {
    world.Tick(1 / 60.f);
    ++frames;
  }
  EXPECT_LE(frames, 129);
  Reader reader(file().string());
  EXPECT_EQ(reader.Rows("SELECT value FROM prefs WHERE key = 'money'"), std::vector<std::string>{"601"});
}

TEST_F(PrefsTest, CommitsStillInTheWalAreReadFromAReadOnlyDisk) {
  // The state a killed game leaves: commits in the WAL, not yet in the main file, and no WAL index.
  Prefs::SetInt("money", 300);
  Prefs::SetInt("money", 412);
  const fs::path copy = dir_ / "copy";
  fs::create_directories(copy);
  // The copies are made while the store is open, because closing it would fold the WAL into the
  // main file and leave nothing to test. Reading 412 from the copy then means that the WAL was
  // read.
  ASSERT_GT(WalSize(), 0u);
  fs::copy_file(file(), copy / "prefs.sqlite3");
  fs::copy_file(dir_ / "prefs.sqlite3-wal", copy / "prefs.sqlite3-wal");
  Prefs::Close();

  FaultyDisk disk(copy);
  disk.Set(FaultyDisk::Fault::ReadOnly);
  EXPECT_FALSE(Prefs::Open(copy.string()));
  EXPECT_EQ(Prefs::GetInt("money"), 412);
  EXPECT_EQ(Prefs::savingProblem(), "Progress will not be saved: the disk is read-only.");
}

TEST_F(PrefsTest, ObjectsTheGameNeverMakesAreNeverRun) {
  struct Case {
    const char* name;
    const char* sql;
    const char* object;
  };
  // Each case adds its objects to a good save. Had the triggers been kept, the first write after
  // opening would have emptied the table; the unique index would let no second int in beside
  // 'money'.
  const Case cases[] = {
      {"a trigger that empties the table",
       "CREATE TRIGGER wipe AFTER UPDATE ON prefs BEGIN DELETE FROM prefs; END;"
       "CREATE TRIGGER wipeNew AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;",
       "trigger 'wipe'"},
      {"a view", "CREATE VIEW rich AS SELECT * FROM prefs WHERE value > 100;", "view 'rich'"},
      {"another table", "CREATE TABLE cheats(code); INSERT INTO cheats VALUES('gold');", "table 'cheats'"},
      // It would fail every later write of two keys of one kind.
      {"an index of its own", "CREATE UNIQUE INDEX oneOfEachKind ON prefs(kind);", "index 'oneOfEachKind'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver(true);
    RawExec(file().string(), c.sql);
    const std::string original = ReadFile(file());

    LogCapture log;
    EXPECT_TRUE(Prefs::Open(dir_.string()));
    std::vector<fs::path> aside = Aside(".refused-");
    ASSERT_EQ(aside.size(), 1u);
    // The refused store is kept whole, foreign objects included; they are set aside, not cleaned
    // out of the file.
    EXPECT_EQ(ReadFile(aside[0]), original);
    EXPECT_TRUE(HasErrorContaining(log, c.object));
    EXPECT_TRUE(HasErrorContaining(log, "'" + aside[0].string() + "'"));
    // The values come along into the fresh store, and the game writes on as usual.
    EXPECT_EQ(Prefs::GetInt("money"), 412);
    EXPECT_EQ(Prefs::savingProblem(), "");
    // These are the writes that a kept trigger would have answered by deleting the rows. The lists
    // below show both values present and no foreign object in the schema.
    Prefs::SetInt("money", 500);
    Prefs::SetString("car", "Tank");
    Prefs::Save();
    Reader fresh(file().string());
    // The second entry is the index that SQLite makes by itself for the text primary key, so it
    // doesn't count as foreign.
    EXPECT_EQ(fresh.Rows("SELECT type, name FROM sqlite_schema ORDER BY name"),
              (std::vector<std::string>{"table|prefs", "index|sqlite_autoindex_prefs_1"}));
    EXPECT_EQ(fresh.Rows("SELECT key, value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"car|Tank", "money|500"}));
    Reader old(aside[0].string());
    EXPECT_EQ(old.Rows("SELECT key, value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"car|Brute", "money|412"}));
  }
}

// Takes the data directory's lock as another running game would.
class OtherGame {
 public:
  OtherGame(const fs::path& dir, const std::string& pid) {
    fd_ = ::open((dir / "prefs.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // An flock belongs to the opened file, not to the process, so a second open within this same
    // process collides with the store's lock just as another game's would. LOCK_NB makes the
    // attempt fail at once instead of waiting.
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    // The number is written only by the holder, so a failed attempt leaves the owner's number in
    // the file.
    if (held_ && ::ftruncate(fd_, 0) == 0) (void)!::write(fd_, pid.data(), pid.size());
  }
  ~OtherGame() {
    // Closing the descriptor also gives the lock back.
    if (fd_ >= 0) ::close(fd_);
  }
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

TEST_F(PrefsTest, OneProcessAtATimeWritesAFolder) {
  Prefs::Close();
  MakeSave(dir_);
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  {
    OtherGame other(dir_, "4242\n");
    EXPECT_FALSE(other.held());  // the open store holds it
    // The attempt above must not have replaced the number with 4242. std::stol stops at the end of
    // the digits, so a line break after them does no harm.
    EXPECT_EQ(std::stol(ReadFile(dir_ / "prefs.lock")), static_cast<long>(getpid()));
  }
  Prefs::Close();

  OtherGame other(dir_, "4242\n");
  ASSERT_TRUE(other.held());  // given back on close
  const std::string original = ReadFile(file());
  LogCapture log;
  EXPECT_FALSE(Prefs::Open(dir_.string()));
  EXPECT_TRUE(Prefs::heldByAnotherProcess());
  EXPECT_EQ(Prefs::GetInt("money"), 412);  // read, to show
  // The 4242 comes out of the lock file that OtherGame wrote, so the notice can name the process
  // that is in the way.
  EXPECT_EQ(Prefs::savingProblem(),
            "Progress will not be saved: another copy of the game is running with this save (process 4242).");
  EXPECT_TRUE(HasErrorContaining(log, "another copy of the game is running with this save (process 4242)"));
  Prefs::SetInt("money", 1);
  Prefs::Save();
  Prefs::Close();
  // Neither Save nor Close may write without the lock, so the change to 1 is gone and the file is
  // unchanged.
  EXPECT_EQ(ReadFile(file()), original);
}

// Permissions mean nothing to root, so as root the check runs in a child process of another user.
// Returns what went wrong, empty when nothing did.
std::string AsUnprivilegedUser(const std::function<std::string()>& check) {
  // The check returns text instead of using EXPECT, because a failure recorded in a child process
  // would not reach the test runner in the parent.
  if (geteuid() != 0) return check();
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(pipeFds[0]);
    // The groups have to be changed before the user: after setuid the process no longer has the
    // right to change them, and would keep root's groups.
    std::string result = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0
                             ? check()
                             : "cannot become another user";
    (void)!::write(pipeFds[1], result.data(), result.size());
    // Leaves without running exit handlers or the parent's destructors, which were copied along by
    // the fork.
    _exit(0);
  }
  ::close(pipeFds[1]);
  std::string result;
  char buf[512];
  // Reads until the end of the pipe, which comes once the child has gone, since the parent has
  // closed its own writing end. Waiting for the child first could block both sides if the result
  // filled the pipe.
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A crash leaves the pipe empty, which would otherwise look the same as a check that found
  // nothing wrong.
  if (!WIFEXITED(status)) return "the check's process died";
  return result;
}

TEST_F(PrefsTest, ASaveTheUserMayNotReadOrWriteIsLeftAlone) {
  struct Case {
    const char* name;
    mode_t file, folder;
    bool read;  // the values are read
    const char* why;
  };
  const Case cases[] = {
      {"unreadable file", 0000, 0777, false, "the save file cannot be read (Permission denied)"},
      {"read-only file", 0444, 0777, true, "the save file is read-only"},
      {"read-only folder", 0644, 0555, true, "the save folder may not be written"},
  };
  // Closed before any fork, so the child doesn't inherit an open connection.
  Prefs::Close();
  // Somewhere another user can reach.
  const fs::path dir = fs::temp_directory_path() / ("prefs-users-" + std::to_string(getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    MakeSave(dir);
    const fs::path f = dir / "prefs.sqlite3";
    const std::string original = ReadFile(f);
    // As root, the save is handed to the id that the child takes on. The modes set below then
    // apply to it as the owner.
    if (geteuid() == 0) {
      // The save is that user's own.
      for (auto& e : fs::directory_iterator(dir)) ASSERT_EQ(chown(e.path().c_str(), 65534, 65534), 0);
      ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(dir.c_str(), c.folder), 0);
    ASSERT_EQ(chmod(f.c_str(), c.file), 0);
    std::string problem = AsUnprivilegedUser([&]() -> std::string {
      if (Prefs::Open(dir.string())) return "opened for writing";
      std::string wrong;
      if (Prefs::savingProblem() != std::string("Progress will not be saved: ") + c.why + ".")
        wrong += "notice: " + Prefs::savingProblem() + "; ";
      // The unreadable file must show no key at all, since the game then runs from defaults; the
      // other two cases must show the saved one.
      if (Prefs::HasKey("money") != c.read) wrong += "money read: " + std::to_string(Prefs::HasKey("money")) + "; ";
      if (c.read && Prefs::GetInt("money") != 412) wrong += "money: " + std::to_string(Prefs::GetInt("money")) + "; ";
      Prefs::SetInt("money", 1);
      Prefs::Save();
      Prefs::Close();
      return wrong;
    });
    EXPECT_EQ(problem, "");
    // The folder is opened up again first, so the file can be read here and the next round can
    // delete it.
    chmod(dir.c_str(), 0755);
    chmod(f.c_str(), 0644);
    // The child changed 'money', saved and closed, and still none of it may have reached the file.
    EXPECT_EQ(ReadFile(f), original);
    for (auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
  }
  fs::remove_all(dir);
}

TEST_F(PrefsTest, WarmFramesAllocateNothingWhateverTheStoreCanDo) {
  struct Case {
    const char* name;
    FaultyDisk::Fault fault;
    bool otherGame;
  };
  const Case cases[] = {
      {"saving", FaultyDisk::Fault::None, false},
      {"read-only disk", FaultyDisk::Fault::ReadOnly, false},
      {"another game running", FaultyDisk::Fault::None, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver(true);
    FaultyDisk disk(dir_);
    // The fault and the other game's lock are both in place before Open, so the store meets them
    // from the start.
    disk.Set(c.fault);
    std::optional<OtherGame> other;
    if (c.otherGame) other.emplace(dir_, "1\n");
    Prefs::Open(dir_.string());
    World world;
    int paid = 0;
    auto frame = [&] {
      (void)Prefs::GetInt("money");
      (void)Prefs::GetFloat("money");  // the wrong kind: said once, in the first frame
      // Values written every frame, as a pad taking money writes them. (A disk that refuses them is
      // reopened at growing intervals to try again, which is not a warm frame.)
      if (c.fault == FaultyDisk::Fault::None) {
        // Each frame lowers both values, 999 then 998 and so on, so that there is a real commit to
        // measure in each frame. Repeating a value would leave nothing to save.
        ++paid;
        Prefs::SetInt("Town_Bakery_interactor_money", 1000 - paid);
        Prefs::SetInt("Town_Pile_moneyAmount", 5000 - paid);
      }
      world.Tick(1 / 60.f);
    };
    // The first frames may allocate: they log the wrong kind and create the two new keys. Counting
    // starts after them.
    for (int i = 0; i < 3; ++i) frame();
    ih::testing::AllocationScope scope;
    for (int i = 0; i < 120; ++i) frame();
    // Covers 120 frames with reads, a wrong read that was already reported and, in the saving
    // case, a commit per frame. One stray allocation anywhere in that path fails the test.
    EXPECT_EQ(scope.count(), 0u);
  }
}

}  // namespace
}  // namespace ih
