/*
 * Drives the preference store through its static calls and checks the outcome from outside,
 * through a second SQLite connection, the sqlite3 command line tool or the files on disk. The
 * fixture opens a store in a directory of its own and removes both afterwards, which keeps the
 * process-wide store from leaking between tests. A test sets values, lets them commit, then looks
 * at the file or reopens the store and reads back. Whether a World is alive decides when a write
 * commits: with one it waits for Tick, without one it lands at once, so the place where a test
 * constructs its World matters. LogCapture objects are likewise created just before the step whose
 * messages are counted.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/reflect/Json.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

namespace ih {
namespace {

namespace fs = std::filesystem;

// Compared character for character with the text SQLite keeps for the table, and reused to build
// the damaged store, so even the spacing matters. The value column has no declared type, so SQLite
// converts nothing: an integer, a real and a text each stay what they were when bound.
constexpr const char* kSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL CHECK(kind IN "
    "('int','float','string')), value NOT NULL)";

struct Progress {
  int level = 0;
  std::string car;
  std::vector<int> stars;
};
// The expected JSON in RecordsAsJsonText lists the fields in this order, and its "/level" error
// path uses the name given here.
IH_RECORD(Progress) {
  t.Field("level", &Progress::level);
  t.Field("car", &Progress::car);
  t.Field("stars", &Progress::stars);
}

// Another connection to the same file, as an outside tool would hold it.
class Reader {
 public:
  // Opening without the create flag means the file must already exist, so a Reader is made only
  // after the store has been opened.
  explicit Reader(const std::string& path) { sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr); }
  // sqlite3_close refuses while statements are open, so Rows and Double finalize theirs before
  // they return.
  ~Reader() { sqlite3_close(db_); }
  // Each row as "a|b|c".
  std::vector<std::string> Rows(const std::string& sql) const {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    // A failed prepare leaves the statement null, so the early return has nothing to finalize.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (c) row += '|';
        // An SQL NULL gives a null pointer and adds nothing, so it looks the same as empty text:
        // (1, NULL, 3) becomes "1||3". Numbers arrive converted to text, and text with an inner
        // NUL is cut there.
        if (const unsigned char* t = sqlite3_column_text(st, c)) row += reinterpret_cast<const char*>(t);
      }
      out.push_back(row);
    }
    // Finalizing also ends the read transaction. One left open would pin a snapshot and keep a
    // checkpoint from emptying the WAL, which the WalSize checks rely on.
    sqlite3_finalize(st);
    return out;
  }
  double Double(const std::string& sql) const {
    sqlite3_stmt* st = nullptr;
    // NaN equals nothing, so a missing row or a failed query makes an EXPECT_EQ on the result fail
    // instead of passing by chance.
    double d = std::nan("");
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      d = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    return d;
  }
  // Changes whenever another connection commits.
  long DataVersion() const {
    // The number has meaning only when compared with an earlier one from the same connection, so
    // tests take both from one Reader.
    auto rows = Rows("PRAGMA data_version");
    return rows.empty() ? -1 : std::stol(rows[0]);
  }

 private:
  sqlite3* db_ = nullptr;
};

// Uses a connection of its own, which creates the file if it is absent. Callers close the store
// first, so the next Open meets the result as something already on disk.
void RawExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) ADD_FAILURE() << sql << ": " << err;
  // On success err is still null, which sqlite3_free accepts.
  sqlite3_free(err);
  sqlite3_close(db);
}

std::string ReadFile(const fs::path& p) {
  // A missing path or a directory reads as empty. The damaged store test leans on this for the
  // directory case, where the contents before and after the move both compare as "".
  if (!fs::is_regular_file(p)) return {};
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The shell's "command -v" exits with 0 only when it finds the tool, and its output is discarded.
bool HaveSqliteCli() { return std::system("command -v sqlite3 >/dev/null 2>&1") == 0; }
std::string RunCli(const std::string& args) {
  std::string out;
  // Error output is folded into the result, so a failing command shows up in the compared text.
  if (FILE* p = popen(("sqlite3 " + args + " 2>&1").c_str(), "r")) {
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    // An unset or empty IH_TEST_TMP falls back to the system's temporary directory.
    const char* base = std::getenv("IH_TEST_TMP");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized test names contain slashes, which would otherwise turn into extra directory
    // levels.
    for (char& c : name)
      if (c == '/') c = '_';
    // The process id keeps test runs going on side by side out of each other's directories.
    dir_ = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
           ("prefs-" + std::to_string(getpid()) + "-" + name);
    // Clears what an earlier run with the same process id may have left. The directory is then
    // gone, so Open has to create it.
    fs::remove_all(dir_);
    ASSERT_TRUE(Prefs::Open(dir_.string()));
  }
  void TearDown() override {
    // The store closes before its directory is removed, since it still holds the database file
    // open and commits on closing.
    Prefs::Close();
    fs::remove_all(dir_);
    Log::SetConsole(true);
  }
  fs::path file() const { return dir_ / "prefs.sqlite3"; }
  // A missing WAL and an empty one both count as 0, so callers need not care whether a checkpoint
  // truncated the file or it was deleted.
  uintmax_t WalSize() const {
    std::error_code ec;
    auto n = fs::file_size(dir_ / "prefs.sqlite3-wal", ec);
    return ec ? 0 : n;
  }
  std::vector<fs::path> Aside() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
    // A name sorts before the same name with "-wal" added, so the first element is the main
    // database file and not its companion.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Throws away the table in memory, so later reads show what the file really held. It also starts
  // commitCount again from zero.
  void Reopen() {
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir_.string()));
  }

  fs::path dir_;
};

TEST_F(PrefsTest, ValuesSurviveClosingAndReopening) {
  Prefs::SetInt("coins", -1234567);
  Prefs::SetFloat("volume", 0.35f);
  const char raw[] = "Ada\0Lovel\xC3\xA5";  // an inner NUL and UTF-8
  // The explicit length keeps the inner NUL and drops only the terminator: 11 bytes, where
  // construction from the bare pointer would stop after "Ada".
  const std::string name(raw, sizeof raw - 1);
  Prefs::SetString("name", name);
  Prefs::SetString("empty", "");
  Prefs::SetInt("", 7);  // an empty key is still a key
  Prefs::SetInt("changed", 1);
  Prefs::SetString("changed", "now text");
  Reopen();
  EXPECT_EQ(Prefs::GetInt("coins"), -1234567);
  EXPECT_EQ(Prefs::GetFloat("volume"), 0.35f);
  EXPECT_EQ(Prefs::GetString("name"), name);
  EXPECT_TRUE(Prefs::HasKey("empty"));
  EXPECT_EQ(Prefs::GetString("empty", "x"), "");
  EXPECT_EQ(Prefs::GetInt(""), 7);
  EXPECT_EQ(Prefs::GetString("changed"), "now text");
  // Setting the key as a string replaced the int, and the kind was stored with it, so the int read
  // falls back to its default.
  EXPECT_EQ(Prefs::GetInt("changed", -1), -1);
}

TEST_F(PrefsTest, FloatsRoundTripExactly) {
  // Values where a lossy conversion would show: fractions with no exact binary form, negative
  // zero, the smallest and largest magnitudes, infinities, and the float right after 1.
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
  for (size_t i = 0; i < std::size(cases); ++i) Prefs::SetFloat("f" + std::to_string(i), cases[i]);
  Reader reader(file().string());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i]);
    // Every float widens to a double without loss, so exact equality is the right test here.
    EXPECT_EQ(reader.Double("SELECT value FROM prefs WHERE key = 'f" + std::to_string(i) + "'"),
              static_cast<double>(cases[i]));
  }
  Reopen();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i]);
    // Comparing bits tells -0 from 0, which == would not. The default of 42 matches none of the
    // cases, so a lost key cannot pass.
    EXPECT_EQ(std::bit_cast<uint32_t>(Prefs::GetFloat("f" + std::to_string(i), 42.f)),
              std::bit_cast<uint32_t>(cases[i]));
  }
}

TEST_F(PrefsTest, NaNIsRefusedAndTheOldValueStays) {
  Prefs::SetFloat("speed", 2.5f);
  LogCapture log;
  Prefs::SetFloat("speed", std::nanf(""));
  // Refusal must not create the key either, hence a second name that was never set.
  Prefs::SetFloat("fresh", std::nanf(""));
  EXPECT_TRUE(log.Contains("Preference 'speed' cannot hold NaN"));
  EXPECT_EQ(Prefs::GetFloat("speed"), 2.5f);
  EXPECT_FALSE(Prefs::HasKey("fresh"));
  Reopen();
  EXPECT_EQ(Prefs::GetFloat("speed"), 2.5f);
}

TEST_F(PrefsTest, ReadWithAnotherTypeGivesTheDefault) {
  Prefs::SetInt("i", 5);
  Prefs::SetFloat("f", 5.f);
  Prefs::SetString("s", "5");
  EXPECT_EQ(Prefs::GetFloat("i", -1.f), -1.f);
  EXPECT_EQ(Prefs::GetString("i", "d"), "d");
  EXPECT_EQ(Prefs::GetInt("f", -1), -1);
  EXPECT_EQ(Prefs::GetString("f", "d"), "d");
  EXPECT_EQ(Prefs::GetInt("s", -1), -1);
  EXPECT_EQ(Prefs::GetFloat("s", -1.f), -1.f);
  for (const char* k : {"i", "f", "s"}) EXPECT_TRUE(Prefs::HasKey(k)) << k;
}

TEST_F(PrefsTest, ReadsCreateNoKeysAndWriteNothing) {
  World world;
  Reader reader(file().string());
  // Taken before the reads, so a commit caused by any of them would change it.
  const long version = reader.DataVersion();
  EXPECT_EQ(Prefs::GetInt("missing", 3), 3);
  EXPECT_EQ(Prefs::GetFloat("missing", 3.f), 3.f);
  EXPECT_EQ(Prefs::GetString("missing", "three"), "three");
  Progress p;
  EXPECT_FALSE(Prefs::GetRecord("missing", p));
  EXPECT_FALSE(Prefs::HasKey("missing"));
  // Checked before the Tick, because a commit there would clear the pending state and hide a stray
  // write.
  EXPECT_FALSE(Prefs::hasPendingWrites());
  world.Tick(1 / 60.f);
  EXPECT_EQ(Prefs::commitCount(), 0u);
  EXPECT_EQ(reader.DataVersion(), version);
  EXPECT_TRUE(reader.Rows("SELECT key FROM prefs").empty());
}

TEST_F(PrefsTest, WritesReachTheFileInOneCommitAtTheEndOfTheFrame) {
  World world;
  Reader reader(file().string());
  Prefs::SetInt("a", 1);
  Prefs::SetInt("b", 2);
  // The second write to "a" replaces the first within the frame: the file receives only 3, and
  // both keys share one commit.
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
  // The store already holds 3, so nothing becomes pending and the count stays at 1.
  Prefs::SetInt("a", 3);
  world.Tick(1 / 60.f);
  EXPECT_EQ(Prefs::commitCount(), 1u);
  EXPECT_EQ(reader.DataVersion(), version);

  Prefs::SetFloat("z", 0.f);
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
    Prefs::SetInt("late", 9);
    // The last Tick came before the write, so it is still pending here. Only the World's end, at
    // the closing brace, commits it.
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
  // Deleting a key that does not exist is harmless and leaves the other deletion in the same frame
  // intact.
  Prefs::DeleteKey("never-there");
  EXPECT_FALSE(Prefs::HasKey("a"));
  world.Tick(1 / 60.f);
  EXPECT_EQ(reader.Rows("SELECT key FROM prefs ORDER BY key"), (std::vector<std::string>{"b", "c"}));

  // Everything goes, then a key written in the same frame survives the clearing.
  Prefs::DeleteAll();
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
  // typeof shows how SQLite stored each value, which the kind column alone would not prove. 1.5 is
  // exact in binary, so its text form is predictable.
  EXPECT_EQ(reader.Rows("SELECT key, kind, typeof(value), value FROM prefs ORDER BY key"),
            (std::vector<std::string>{"f|float|real|1.5", "i|int|integer|42", "s|string|text|hello"}));
}

TEST_F(PrefsTest, SchemaIsExactlyTheFileFormat) {
  Reader reader(file().string());
  EXPECT_EQ(reader.Rows("SELECT sql FROM sqlite_schema WHERE name = 'prefs'"), std::vector<std::string>{kSchema});
  // WAL mode is recorded in the database file, so a separate connection reports it too.
  EXPECT_EQ(reader.Rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  // The skip comes after the checks that need no tool, so those still run on machines without it.
  if (!HaveSqliteCli()) GTEST_SKIP() << "the sqlite3 command line tool is not installed";
  EXPECT_EQ(RunCli("'" + file().string() + "' .schema"), std::string(kSchema) + ";\n");
}

TEST_F(PrefsTest, AnotherProcessSeesEachCommittedFrame) {
  if (!HaveSqliteCli()) GTEST_SKIP() << "the sqlite3 command line tool is not installed";
  World world;
  Prefs::SetInt("coins", 250);
  Prefs::SetString("car", "Brute");
  world.Tick(1 / 60.f);
  // Single quotes protect the path from the shell and double quotes hold the SQL together as one
  // argument.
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
    // SIGKILL runs no destructors, so neither the World's end nor a Close can commit "lost".
    raise(SIGKILL);
    // Should the signal fail to end the child, this leaves without running the rest of the tests a
    // second time, and the parent's WIFSIGNALED check fails.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The child never closed its store, so SQLite has to recover the finished frame from the WAL
  // left behind.
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  EXPECT_EQ(Prefs::GetInt("kept"), 1);
  EXPECT_FALSE(Prefs::HasKey("lost"));
}

// Writes from inside the pause callback, to show that the pause commits after the behaviours have
// run. Resuming writes nothing.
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
    // The scene load case needs a builder that succeeds, and the scene itself can stay empty.
    world.SetSceneBuilder([](World&, const std::string&) { return true; });
    Prefs::SetInt(c.name, 1);
    world.Tick(1 / 60.f);
    // Proves that the frame's commit left data in the WAL. Without this, the zero after the
    // trigger would show nothing.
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
  // No Tick lies between the callback's write and this query, so the pause itself must have
  // committed it.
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
    // False for the empty file only, which SQLite takes as a new database with no tables, so there
    // is nothing to rescue and nothing to log.
    bool movedAside;
  };
  const Case cases[] = {
      {"not a database",
       [](const fs::path& f) {
         std::string junk(3000, '\0');
         // A repeatable pattern that starts with the bytes 0 and 138, so the file lacks the header
         // that SQLite looks for.
         for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) % 251);
         WriteFile(f, junk);
         WriteFile(f.string() + "-wal", "wal junk");
       },
       true},
      {"wrong schema", [](const fs::path& f) { RawExec(f.string(), "CREATE TABLE prefs(key TEXT, value);"); }, true},
      {"someone else's database", [](const fs::path& f) { RawExec(f.string(), "CREATE TABLE scores(x);"); }, true},
      {"damaged page",
       [](const fs::path& f) {
         // 300 rows with 200 characters each give at least 60000 bytes, well past the 16384 that
         // the overwrite below needs.
         std::string sql = "BEGIN;" + std::string(kSchema) + ";";
         for (int i = 0; i < 300; ++i)
           sql += "INSERT INTO prefs VALUES('key" + std::to_string(i) + "', 'string', '" + std::string(200, 'x') +
                  "');";
         RawExec(f.string(), sql + "COMMIT;");
         std::string bytes = ReadFile(f);
         ASSERT_GT(bytes.size(), 4 * 4096u);
         // With 4096-byte pages this overwrites the third and fourth, bytes 8192 to 16383. The
         // header and the schema on the first page stay valid, so the damage is not visible from
         // them.
         for (size_t i = 2 * 4096; i < 4 * 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
         WriteFile(f, bytes);
       },
       true},
      {"a directory in its place", [](const fs::path& f) { fs::create_directories(f / "inside"); }, true},
      {"empty file", [](const fs::path& f) { WriteFile(f, ""); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::Close();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make(file());
    // Read before Open moves the file, to prove later that the copy set aside is unchanged.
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
      // Converting to std::string compares the characters; two const char pointers would compare
      // addresses.
      if (c.name == std::string("not a database")) {
        EXPECT_EQ(ReadFile(aside[0].string() + "-wal"), "wal junk");
      }
      // One message per incident, even when a WAL file moves along with the database, and it must
      // name both the old and the new path.
      ASSERT_EQ(log.entries().size(), 1u);
      const LogEntry e = log.entries()[0];
      EXPECT_EQ(e.level, LogLevel::Error);
      EXPECT_NE(e.message.find("'" + file().string() + "'"), std::string::npos) << e.message;
      EXPECT_NE(e.message.find("'" + aside[0].string() + "'"), std::string::npos) << e.message;
    }
    // The damaged page case did contain "key1", so this shows that the new store starts empty and
    // salvages no rows.
    EXPECT_FALSE(Prefs::HasKey("key1"));
    Prefs::SetInt("fresh", 1);
    // Shows that the replacement is backed by a real file and not kept in memory.
    Reopen();
    EXPECT_EQ(Prefs::GetInt("fresh"), 1);
  }
}

TEST_F(PrefsTest, RowsAnOutsideToolGotWrongAreIgnored) {
  Prefs::Close();
  // Each row passes the table's CHECK, which looks only at the kind. 1099511627776 is 2 to the
  // 40th and does not fit an int, 1e300 is beyond FLT_MAX, and an integer 3 is still acceptable as
  // a float.
  RawExec(file().string(),
          "INSERT INTO prefs VALUES('good', 'int', 5);"
          "INSERT INTO prefs VALUES('textAsInt', 'int', 'abc');"
          "INSERT INTO prefs VALUES('huge', 'int', 1099511627776);"
          "INSERT INTO prefs VALUES('wholeFloat', 'float', 3);"
          "INSERT INTO prefs VALUES('tooBigFloat', 'float', 1e300);"
          "INSERT INTO prefs VALUES('blob', 'string', x'00ff');");
  LogCapture log;
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  EXPECT_EQ(Prefs::GetInt("good"), 5);
  EXPECT_EQ(Prefs::GetFloat("wholeFloat"), 3.f);
  for (const char* k : {"textAsInt", "huge", "tooBigFloat", "blob"}) {
    EXPECT_FALSE(Prefs::HasKey(k)) << k;
    EXPECT_TRUE(log.Contains(std::string("Preference '") + k + "'")) << k;
  }
  EXPECT_TRUE(Aside().empty());
  // Deleting such a key removes the row; nothing else is rewritten.
  Prefs::DeleteKey("huge");
  Reader reader(file().string());
  EXPECT_EQ(reader.Rows("SELECT key FROM prefs ORDER BY key"),
            (std::vector<std::string>{"blob", "good", "textAsInt", "tooBigFloat", "wholeFloat"}));
}

TEST_F(PrefsTest, FailingCommitsKeepTheValuesAndTryAgain) {
  struct Case {
    const char* name;
    const char* fail;
    const char* heal;
  };
  // A page limit at the current size is a full disk to SQLite.
  const Case cases[] = {
      {"disk full", "PRAGMA max_page_count = 1", "PRAGMA max_page_count = 1000000"},
      {"read-only", "PRAGMA query_only = 1", "PRAGMA query_only = 0"},
  };
  // About 25 pages of 4096 bytes, so the write cannot fit into space the file already has.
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
    // Two frames failed but only one error appears: repeated failures must not flood the log.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
    EXPECT_NE(log.entries()[0].message.find("could not be saved"), std::string::npos) << log.entries()[0].message;
    EXPECT_EQ(Prefs::GetString(c.name), big);
    EXPECT_TRUE(Prefs::hasPendingWrites());
    EXPECT_EQ(Prefs::commitCount(), 0u);

    ASSERT_EQ(sqlite3_exec(Prefs::nativeHandle(), c.heal, nullptr, nullptr, nullptr), SQLITE_OK);
    // Nothing new is set before this Tick, so the retry comes from the values still pending.
    world.Tick(1 / 60.f);
    EXPECT_FALSE(Prefs::hasPendingWrites());
    Reader reader(file().string());
    EXPECT_EQ(reader.Rows("SELECT length(value) FROM prefs WHERE key = '" + std::string(c.name) + "'"),
              std::vector<std::string>{std::to_string(big.size())});
    // The capture still holds just the first error, so the successful retry added no message.
    EXPECT_EQ(log.entries().size(), 1u);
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
    // Three ways to fail: text cut off in the middle, a field of the wrong type, and an array
    // where an object belongs. The second member is a fragment the warning must contain.
    const char* text;
    const char* why;
  };
  const Bad bad[] = {{"{\"level\": 4,", "not valid JSON"}, {R"({"level":"four"})", "/level"}, {"[1,2]", "/"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    Prefs::SetString("progress", b.text);
    LogCapture log;
    // Starts with recognizable values, so a failed read that wrote into the record would be
    // noticed.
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
  EXPECT_FALSE(Prefs::GetRecord("progress", p));  // not a string: missing, no warning needed
}

TEST_F(PrefsTest, OpensLazilyInTheDataDirectory) {
  Prefs::Close();
  const fs::path dataDir = dir_ / "data";
  const char* old = std::getenv("IRONHOLD_DATA_DIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("IRONHOLD_DATA_DIR", dataDir.c_str(), 1);
  {
    World world;  // a world that never touches the store leaves no file behind
    world.Tick(1 / 60.f);
    world.SendApplicationQuit();
  }
  // Neither the frame's commit nor the checkpoint on quitting may open a store that nobody has
  // used.
  EXPECT_FALSE(Prefs::isOpen());
  EXPECT_FALSE(fs::exists(dataDir / "prefs.sqlite3"));
  // The first real use opens the store, so the variable must already point to the test's directory
  // by now.
  Prefs::SetInt("x", 1);
  EXPECT_EQ(Prefs::filePath(), (dataDir / "prefs.sqlite3").string());
  EXPECT_TRUE(fs::exists(dataDir / "prefs.sqlite3"));
  Prefs::Close();
  // Tests the pointer and not the text, so a variable that was set but empty is restored as empty
  // instead of being removed.
  if (old)
    setenv("IRONHOLD_DATA_DIR", saved.c_str(), 1);
  else
    unsetenv("IRONHOLD_DATA_DIR");
}

TEST_F(PrefsTest, AStoreThatCannotBeCreatedRunsInMemory) {
  Prefs::Close();
  // A regular file takes the place of a parent directory, so the path below it cannot be created,
  // whatever rights the test runs with.
  WriteFile(dir_ / "blocker", "a file where a directory should be");
  LogCapture log;
  EXPECT_FALSE(Prefs::Open((dir_ / "blocker" / "sub").string()));
  EXPECT_TRUE(log.Contains("preferences are kept in memory only"));
  Prefs::SetInt("k", 3);
  EXPECT_EQ(Prefs::GetInt("k"), 3);
  // With no file behind the store, Save must still return normally, and the null handle confirms
  // that none was opened along the way.
  Prefs::Save();
  EXPECT_EQ(Prefs::nativeHandle(), nullptr);
}

}  // namespace
}  // namespace ih
