/*
 * Checks the command-line parser and the interrupt watch in-process, then the built executable
 * from outside, by its exit code, its printed text and its preferences database. The executable
 * tests go through Exec, which runs a shell command and merges its two output streams. Runs that
 * keep a save get a folder from TempDataDir, which starts empty unless the test reuses it on
 * purpose. AssetsLike builds altered asset folders for the failure cases. Paths such as assets and
 * app/testdata are relative, so the tests must start in the folder that holds both. Some checks
 * need the sqlite3 tool, and the window tests skip without a display.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "app/CommandLine.h"
#include "app/InterruptWatch.h"

namespace ih {
namespace {

TEST(CommandLine, ParsesEveryOptionAndRejectsBadOnes) {
  std::string err;
  auto c = ParseCommandLine({"--scene", "Level", "--headless", "--autoplay", "--seconds", "2.5", "--speed", "120",
                             "--seed", "42", "--data-dir", "/tmp/x", "--screenshot", "a.png", "--window", "2400x1080",
                             "--threads", "1"},
                            err);
  // An assertion rather than an expectation, because the lines below dereference the optional.
  ASSERT_TRUE(c) << err;
  EXPECT_EQ(c->scene, "Level");
  EXPECT_TRUE(c->headless && c->autoplay);
  EXPECT_EQ(*c->seconds, 2.5);
  EXPECT_EQ(c->speed, 120);
  EXPECT_EQ(*c->seed, 42u);
  EXPECT_EQ(c->dataDir, "/tmp/x");
  EXPECT_EQ(c->screenshot, "a.png");
  EXPECT_EQ(c->windowWidth, 2400);
  EXPECT_EQ(c->windowHeight, 1080);
  // Plain --autoplay leaves the shop on; --autoplay-no-shop, further down, turns autoplay on with
  // the shop off.
  EXPECT_TRUE(c->autoplayShop);
  EXPECT_EQ(c->stepThreads, 1);

  struct Bad {
    std::vector<std::string> args;
    const char* error;
  };
  // Each error is matched as a substring, so an entry may give only the start of the message. In
  // {"--scene", "--headless"} the next option must not be swallowed as the scene's name, while
  // "-1" after --seconds is taken as a value and refused as a number. The seed
  // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer holds.
  Bad bad[] = {{{"--fly"}, "unknown argument '--fly'"},
               {{"--seconds"}, "--seconds needs a value"},
               {{"--seconds", "soon"}, "--seconds needs a number"},
               {{"--seconds", "-1"}, "--seconds needs a number"},
               {{"--speed", "0"}, "--speed needs frames per second"},
               {{"--seed", "x1"}, "--seed needs a whole number"},
               {{"--scene", "--headless"}, "--scene needs a value"},
               // Numbers are finite and within the ranges --help states.
               {{"--seconds", "nan"}, "--seconds needs a number of seconds from 0 to 1000000, not 'nan'"},
               {{"--seconds", "inf"}, "--seconds needs a number of seconds from 0 to 1000000"},
               {{"--seconds", "1e7"}, "--seconds needs a number of seconds from 0 to 1000000"},
               {{"--speed", "nan"}, "--speed needs frames per second from 0.1 to 100000, or 'unlimited', not 'nan'"},
               {{"--speed", "1e-300"}, "--speed needs frames per second from 0.1 to 100000"},
               {{"--speed", "1e6"}, "--speed needs frames per second from 0.1 to 100000"},
               {{"--seed", "18446744073709551616"}, "--seed needs a whole number"},
               {{"--seed", "-1"}, "--seed needs a whole number"},
               // A scene is a plain name in the scenes folder.
               {{"--scene", "../scenes/Level"}, "--scene needs the plain name of a scene in the scenes folder"},
               {{"--scene", "profiles/GamePostProcessing"}, "--scene needs the plain name"},
               {{"--scene", "Level.json"}, "--scene needs the plain name"},
               // An empty path is not the default.
               {{"--data-dir", ""}, "--data-dir needs a folder, not an empty path"},
               {{"--assets", ""}, "--assets needs a folder, not an empty path"},
               {{"--screenshot", ""}, "--screenshot needs a file name, not an empty path"},
               {{"--window", "2400"}, "--window needs a size such as 2400x1080"},
               {{"--window", "12x9000000"}, "--window needs a size"},
               {{"--threads", "0"}, "--threads needs 1 or 2, not '0'"},
               {{"--threads", "3"}, "--threads needs 1 or 2"},
               {{"--threads"}, "--threads needs a value"}};
  for (auto& b : bad) {
    // A fresh string for each case, so that a message left by an earlier one cannot satisfy this
    // check.
    std::string e;
    EXPECT_FALSE(ParseCommandLine(b.args, e));
    EXPECT_NE(e.find(b.error), std::string::npos) << e;
  }
  auto u = ParseCommandLine({"--speed", "unlimited"}, err);
  ASSERT_TRUE(u);
  // The parsed result holds "unlimited" as 0. A typed 0 is rejected above, so the two cannot be
  // confused.
  EXPECT_EQ(u->speed, 0);
  auto n = ParseCommandLine({"--autoplay-no-shop"}, err);
  ASSERT_TRUE(n);
  EXPECT_TRUE(n->autoplay);
  EXPECT_FALSE(n->autoplayShop);
  // The ends of the ranges are in them.
  auto edges = ParseCommandLine({"--seconds", "0", "--speed", "0.1", "--seed", "18446744073709551615"}, err);
  ASSERT_TRUE(edges) << err;
  EXPECT_EQ(*edges->seconds, 0);
  // This is 2^64 - 1. A parser that went through a double or a signed 64-bit integer could not
  // give it back exactly.
  EXPECT_EQ(*edges->seed, 18446744073709551615u);
}

TEST(InterruptWatch, AFrameThatDoesNotEndInTimeIsNotWaitedFor) {
  // -1 means the callback has not run. The value is atomic because the watch may call back while
  // this thread sleeps.
  std::atomic<int> quitWith{-1};
  {
    InterruptWatch watch(std::chrono::milliseconds(50), [&](int code) { quitWith = code; });
    watch.Interrupt();
    EXPECT_TRUE(watch.stopFlag());
    // The grace time is 50 ms and the sleep 400 ms, which leaves the callback about 350 ms to
    // spare on a busy machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // a frame that goes on and on
  }
  EXPECT_EQ(quitWith, kExitInterrupted);

  // A run that ends within the grace time ends by itself.
  quitWith = -1;
  {
    // Leaving this scope stands for a run that ends in time, far inside the 2000 ms. Destroying
    // the watch then must not call the callback, or the -1 below would be overwritten.
    InterruptWatch watch(std::chrono::milliseconds(2000), [&](int code) { quitWith = code; });
    watch.Interrupt();
  }
  EXPECT_EQ(quitWith, -1);
}

// What a finished command left behind: its exit status, or -1 if it could not be started or did
// not exit normally, and its standard output and error in one string.
struct RunResult {
  int code;
  std::string out;
};
// Runs the game with `args`, or, with `game` false, the whole command line given.
RunResult Exec(const std::string& args, bool game = true) {
  // The redirection lands at the end of the line and so covers only the last command there. A
  // compound command has to be wrapped in sh -c '...', as the interrupt test does, to have all its
  // output caught.
  std::string cmd = (game ? std::string(IH_BINARY_DIR) + "/app/ironhold " : std::string()) + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  RunResult r{-1, ""};
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // Reached only when the pipe has been read to its end; closing it earlier could cut off a child
  // that is still writing.
  int status = pclose(p);
  // A process ended by a signal has no exit status. It gives -1, which WEXITSTATUS, with its range
  // of 0 to 255, cannot return.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Returns an empty folder such as /tmp/app_test_codes for "codes", or one under IH_TEST_TMP when
// that is set. Whatever an earlier run left there is deleted first, so a second call with the same
// name wipes the first caller's data; a test that wants to keep a save must hold on to the
// returned path.
std::string TempDataDir(const char* name) {
  const char* base = std::getenv("IH_TEST_TMP");
  std::filesystem::path d = std::filesystem::path(base ? base : "/tmp") / (std::string("app_test_") + name);
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d.string();
}

// The shipped assets seen through links, less the file `drop`, with `files` written in (path → text).
// The top folders that hold `drop` or a written file are mirrored file by file.
std::string AssetsLike(const char* name, const std::string& drop, const std::map<std::string, std::string>& files = {}) {
  namespace fs = std::filesystem;
  fs::path dir = TempDataDir(name);
  // Absolute, because a symbolic link's relative target is resolved from the folder that holds the
  // link, not from the working directory.
  fs::path shipped = fs::absolute("assets");
  // Tells whether a top folder has to be mirrored. rfind with position 0 is a prefix test, and the
  // added slash keeps it to whole folder names: "scenes" is touched by "scenes/Boot.json" but not
  // by "scenes2/Boot.json".
  auto touched = [&](const std::string& top) {
    if (drop.rfind(top + "/", 0) == 0) return true;
    for (const auto& f : files)
      if (f.first.rfind(top + "/", 0) == 0) return true;
    return false;
  };
  for (const auto& e : fs::directory_iterator(shipped)) {
    std::string top = e.path().filename().string();
    if (e.is_directory() && touched(top)) {
      // A real folder, not a link, so that leaving out or adding a file here does not reach the
      // shipped one. Only this level is mirrored: a folder inside it, such as scenes/profiles,
      // becomes a single link, so `drop` and the keys of `files` should go no deeper than
      // folder/file.
      fs::create_directory(dir / top);
      for (const auto& f : fs::directory_iterator(e.path()))
        if (top + "/" + f.path().filename().string() != drop) fs::create_symlink(f.path(), dir / top / f.path().filename());
    } else if (top != drop) {
      // A file at the top, such as GameLibrary.json, is dropped by getting no link. An empty
      // `drop` matches no name, so everything is linked.
      fs::create_symlink(e.path(), dir / top);
    }
  }
  for (const auto& [path, text] : files) {
    // The link has to go first: opening it for writing would follow it and overwrite the shipped
    // file.
    fs::remove(dir / path);
    std::ofstream(dir / path) << text;
  }
  return dir.string();
}

// Gives the text of the shipped level with its first mention of the post-processing profile
// replaced by the level's own path, so that loading the level asks for the level again.
std::string SceneNamingItself() {
  std::ifstream in("assets/scenes/Level.json");
  std::string level((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string profile = "scenes/profiles/GamePostProcessing";
  // If the level does not name the profile, find gives npos and replace throws std::out_of_range,
  // so the test fails instead of running on an unchanged scene.
  level.replace(level.find(profile), profile.size(), "scenes/Level");
  return level;
}

TEST(Executable, EveryDocumentedFailureHasItsCodeAndSaysWhatIsWrong) {
  // The leading space lets this be appended straight to a case's arguments. The cases that use it
  // run one after another on the same folder.
  const std::string data = " --data-dir " + TempDataDir("codes");
  std::string loop = AssetsLike("codes_loop", "");
  // The two links name each other, so resolving either one fails with the system's "too many
  // levels" error. A link can be made before its target exists, which is why the first call works.
  // Validation has to report the entry as skipped and still exit clean.
  std::filesystem::create_symlink("loop1", loop + "/loop2");
  std::filesystem::create_symlink("loop2", loop + "/loop1");
  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  // The message is checked beside the code, so that a run failing with the right code for another
  // reason is caught. The altered asset folders are all made while this table is built, before the
  // first run, so their names must differ or a later entry would wipe an earlier one's folder.
  const Case cases[] = {
      {"--help", kExitClean, "exit codes:"},
      {"--validate-assets --assets " + loop, kExitClean, "loop1: skipped: Too many levels of symbolic links"},
      {"--warp-drive", kExitBadArguments, "unknown argument '--warp-drive'"},
      {"--seconds nan", kExitBadArguments, "--seconds needs a number of seconds from 0 to 1000000, not 'nan'"},
      {"--scene ../scenes/Level", kExitBadArguments, "--scene needs the plain name of a scene"},
      {"--data-dir ''", kExitBadArguments, "--data-dir needs a folder, not an empty path"},
      {"--scene NoSuchScene --seconds 1" + data, kExitBadArguments, "no scene named 'NoSuchScene' in "},
      {"--screenshot shot.png --headless" + data, kExitBadArguments, "--screenshot needs the window; leave out --headless"},
      {"--screenshot /nonexistent/dir/shot.png" + data, kExitBadArguments,
       "--screenshot: the folder '/nonexistent/dir' does not exist"},
      {"--validate-assets --assets app/testdata/broken", kExitBadData,
       "scenes/Boot.json: /roots/0/components/0/delay: 'Loading' has no field 'delay'"},
      {"--validate-assets --assets " + AssetsLike("codes_noboot", "scenes/Boot.json"), kExitBadData,
       "/scenes/Boot.json: missing; the game cannot run without it"},
      {"--validate-assets --assets " + AssetsLike("codes_nomenu", "scenes/MainMenu.json"), kExitBadData,
       "/scenes/MainMenu.json: missing; the game cannot run without it"},
      {"--validate-assets --assets " + AssetsLike("codes_nolevel", "scenes/Level.json"), kExitBadData,
       "/scenes/Level.json: missing; the game cannot run without it"},
      {"--headless --seconds 1 --assets " + AssetsLike("codes_nolibrary", "GameLibrary.json") + data, kExitBadData,
       "/GameLibrary.json: missing; the game cannot run without it"},
      {"--headless --seconds 1 --assets " + TempDataDir("codes_empty") + data, kExitBadData,
       "/scenes/Boot.json: missing; the game cannot run without it"},
      {"--validate-assets --assets /proc", kExitBadData, "/proc/scenes/Boot.json: missing"},
      {"--validate-assets --assets " + AssetsLike("codes_cycle", "", {{"scenes/Level.json", SceneNamingItself()}}),
       kExitBadData, "refers back to 'scenes/Level', which is still loading (scenes/Level -> scenes/Level)"},
      {"--headless --seconds 1 --assets " +
           AssetsLike("codes_adjust", "",
                      {{"Initializers/AdjustInitializer.json",
                        R"({"components": [{"type": "AdjustInitializer", "adjustPrefab": {"asset": "Initializers/AdjustInitializer"}}]})"}}) +
           data,
       kExitBadData,
       "Initializers/AdjustInitializer.json: /components/0/adjustPrefab: copies a template that, woken, copies this "
       "one again, without end (Initializers/AdjustInitializer -> Initializers/AdjustInitializer)"},
      {"--screenshot " + TempDataDir("codes_shot") + "/shot.png" + data, kExitNoPicture,
       "--screenshot needs a display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // No display for these: the one that wants a window must say it has none.
    RunResult r = Exec("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(IH_BINARY_DIR) + "/app/ironhold " + c.args,
                       false);
    EXPECT_EQ(r.code, c.code) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out.substr(0, 2000);
  }
}

TEST(Executable, AnInterruptEndsTheRunPromptlyWithItsCodeAndTheProgressSaved) {
  std::string dir = TempDataDir("interrupt");
  // The shell starts the game in the background, sends it SIGTERM after 1.5 seconds and ends with
  // the status that wait returns, which is the game's own exit code. The outer sh -c keeps the
  // whole sequence under one output redirection.
  RunResult r = Exec("sh -c '" + std::string(IH_BINARY_DIR) + "/app/ironhold --headless --seconds 600 --speed 60 --data-dir " +
                         dir + " & pid=$!; sleep 1.5; kill -TERM $pid; wait $pid'",
                     false);
  EXPECT_EQ(r.code, kExitInterrupted) << r.out;
  EXPECT_NE(r.out.find("interrupted after"), std::string::npos) << r.out;
  // 600 seconds at 60 frames a second make 36000 frames, the count that a run left alone would
  // report.
  EXPECT_EQ(r.out.find("quit after 36000 frames"), std::string::npos) << "the whole run was played";
  // What the run saved is on disk: the session it counted.
  RunResult saved = Exec("sqlite3 " + dir + "/prefs.sqlite3 \"select value from prefs where key='orvo-sdk-session-count'\"", false);
  // The folder was fresh, so this was its first session and the count is 1. sqlite3 ends the row
  // with a newline.
  EXPECT_EQ(saved.out, "1\n");
}

TEST(Executable, AScreenshotThatCannotBeWrittenIsAFailureWithItsCode) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test script runs the tests under xvfb-run)";
  // /dev/full can be opened, but writing to it fails with "No space left on device", so the
  // failure comes at the write and not at the check of the folder.
  RunResult r = Exec("--screenshot /dev/full --seconds 0.1 --data-dir " + TempDataDir("fullshot"));
  // Whether the window was built in shows only in what the executable prints, so this skip comes
  // after the run.
  if (r.out.find("this build has no window") != std::string::npos) GTEST_SKIP() << "built without the window";
  EXPECT_EQ(r.code, kExitNoPicture) << r.out;
  EXPECT_NE(r.out.find("/dev/full: cannot write file: No space left on device"), std::string::npos) << r.out;
}

TEST(Executable, TheWindowOpensAtTheSizeItWasLeftAtUnlessTheCommandLineSaysOtherwise) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test script runs the tests under xvfb-run)";
  // A store as the game writes it, with the remembered size in it.
  auto storeWith = [](const char* name, const std::string& rows) {
    std::string dir = TempDataDir(name);
    // The SQL stands inside the shell's double quotes, so `rows` may hold single quotes but no
    // double ones.
    Exec("sqlite3 " + dir + "/prefs.sqlite3 \"CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL "
         "CHECK(kind IN ('int','float','string')), value NOT NULL); " + rows + "\"", false);
    return dir;
  };
  // `says` has to appear in the output, and `never` must not, unless it is empty.
  struct Case {
    const char* name;
    std::string rows;
    std::string args;
    std::string says;
    std::string never;
  };
  // The newline at the end of some expected texts matters: "700x400\n" does not match "700x400 (as
  // it was left)", so it proves that the size did not come from the store. The fitted case cannot
  // know the display's size, so it checks only that the remembered size was used and then changed.
  const Case cases[] = {
      {"left", "INSERT INTO prefs VALUES('WindowWidth','int',900),('WindowHeight','int',500);", "",
       "window size: 900x500 (as it was left)", ""},
      {"overridden", "INSERT INTO prefs VALUES('WindowWidth','int',900),('WindowHeight','int',500);",
       " --window 700x400", "window size: 700x400\n", ""},
      // Bigger than any display the tests run on: it shrinks to the display's usable area.
      {"fitted", "INSERT INTO prefs VALUES('WindowWidth','int',9000),('WindowHeight','int',7000);", "",
       " (as it was left)", "9000x7000"},
      {"corrupt", "INSERT INTO prefs VALUES('WindowWidth','string','wide'),('WindowHeight','int',500);", "",
       "window size: 1280x720\n", ""},  // the default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = Exec("--seconds 0.1 --data-dir " + storeWith(c.name, c.rows) + c.args);
    if (r.out.find("this build has no window") != std::string::npos) GTEST_SKIP() << "built without the window";
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // An empty string is found at position 0 of any text, so the check below would fail for every
    // case that leaves `never` empty.
    if (!c.never.empty()) {
      EXPECT_EQ(r.out.find(c.never), std::string::npos) << r.out;
    }
    // The warning must appear for the corrupt case and for no other. There the width is stored as
    // a string and reads as 0, outside 64 to 16384, so LoadWindowSize warns and returns nothing.
    // 9000x7000 is inside that range, so it loads without a warning and is only fitted afterwards.
    EXPECT_EQ(r.out.find("the remembered window size") != std::string::npos, std::string(c.name) == "corrupt") << r.out;
  }
}

TEST(Executable, ValidatesTheShippedAssetsAndRejectsABrokenFolder) {
  // Without --assets the default folder is checked, so a mistake in a shipped asset fails here.
  RunResult good = Exec("--validate-assets");
  EXPECT_EQ(good.code, 0) << good.out;
  RunResult bad = Exec("--validate-assets --assets app/testdata/broken");
  EXPECT_EQ(bad.code, 3);
  EXPECT_NE(bad.out.find("scenes/Boot.json: /roots/0/components/0/delay: 'Loading' has no field 'delay'"),
            std::string::npos)
      << bad.out;
  // A normal run on broken data stops before it starts, with the same message.
  RunResult run = Exec("--headless --seconds 1 --assets app/testdata/broken --data-dir " + TempDataDir("broken"));
  EXPECT_EQ(run.code, 3);
  EXPECT_NE(run.out.find("has no field 'delay'"), std::string::npos);
}

TEST(Executable, HeadlessRunBootsIntoTheMainMenuAndQuitsAfterItsSeconds) {
  RunResult r = Exec("--headless --seconds 2 --seed 7 --data-dir " + TempDataDir("boot"));
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("scene: Boot"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("scene: MainMenu"), std::string::npos) << r.out;
  // 2 seconds in steps of 1/60 s are 120 frames.
  EXPECT_NE(r.out.find("quit after 120 frames"), std::string::npos) << r.out;
}

// The frame-time report is opt-in, by flag or by environment, and says one line per scene with frames:
// the level's (which level, its frames and their percentiles) at exit. The boot scene hands over to the
// level within its first frame, so that frame is the level's start and the boot scene has no line.
TEST(Executable, FrameTimesGiveOneLinePerSceneOnlyWhenAskedFor) {
  const std::string run = " --headless --scene Level --seconds 2 --seed 3 --data-dir ";
  // The numbers are matched by shape only, since measured times differ from run to run.
  const std::regex levelLine(
      "frame times: Level \\(level [0-9]+\\): [0-9]+ frames, mean [0-9.]+ ms, p50 [0-9.]+ ms, p95 [0-9.]+ ms, "
      "p99 [0-9.]+ ms, max [0-9.]+ ms; start: worst [0-9.]+ ms at frame [0-9]+ of the first 60");
  // The two ways of asking. The second is a whole shell command, because the variable has to be
  // set in front of the program's path.
  for (const std::string& asked : {std::string("--frame-times") + run + TempDataDir("frames-flag"),
                                   "IRONHOLD_FRAME_TIMES=1 " + std::string(IH_BINARY_DIR) + "/app/ironhold" + run +
                                       TempDataDir("frames-env")}) {
    // A string that starts with "--" holds only arguments and gets the executable's path from
    // Exec; the other one already names it.
    RunResult r = asked.rfind("--", 0) == 0 ? Exec(asked) : Exec(asked, false);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("frame times: Boot"), std::string::npos) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, levelLine)) << r.out;
    // The level's line comes once, before the run's last line.
    EXPECT_EQ(r.out.find("frame times: Level"), r.out.rfind("frame times: Level")) << r.out;
    EXPECT_LT(r.out.find("frame times: Level"), r.out.find("quit after 120 frames")) << r.out;
  }
  // Exec passes on the tests' own environment, so this check relies on IRONHOLD_FRAME_TIMES not
  // being set there.
  RunResult quiet = Exec(run + TempDataDir("frames-off"));
  EXPECT_EQ(quiet.code, 0) << quiet.out;
  EXPECT_EQ(quiet.out.find("frame times:"), std::string::npos) << quiet.out;
}

// The town's must-show, with the executable itself: ten minutes from a fresh data directory build at least
// two sites, and the next run starts with them built and the purse, stocks and piles as they were left.
TEST(Executable, TenMinutesOfTheTownBuildSitesThatTheNextRunStartsWith) {
  // Asked for once and kept: a second TempDataDir("town") would delete the save that the second
  // run has to find.
  const std::string dir = TempDataDir("town");
  RunResult first = Exec("--headless --autoplay --scene Arcade --seconds 600 --seed 5 --data-dir " + dir);
  ASSERT_EQ(first.code, 0) << first.out;
  int built = 0;
  for (const char* site : {"Orchard", "Bakery", "Market"}) {
    const std::string key = std::string("Town_") + site + "_interactor";
    // A site that was not built is passed over, as any two of the three will do. For a built one,
    // the log's claim is then compared with the stored amount, which must be 0 as well.
    if (first.out.find("Pad " + key + ": built (" + key + "_money = 0)") == std::string::npos) continue;
    ++built;
    RunResult stored = Exec("sqlite3 " + dir + "/prefs.sqlite3 \"select value from prefs where key='" + key + "_money'\"", false);
    EXPECT_EQ(stored.out, "0\n") << key;
  }
  EXPECT_GE(built, 2) << first.out;

  // Returns the rest of the last line that holds `prefix`, or an empty string if there is none.
  // With the 14 characters of "town at quit: " found at 100 and the newline at 150, it takes 150 -
  // 100 - 14 = 36 characters from 114 on.
  auto line = [](const std::string& out, const std::string& prefix) {
    size_t at = out.rfind(prefix);
    return at == std::string::npos ? std::string() : out.substr(at + prefix.size(), out.find('\n', at) - at - prefix.size());
  };
  const std::string left = line(first.out, "town at quit: ");
  // Without this, a line missing from both runs would compare as two equal empty strings and pass.
  ASSERT_FALSE(left.empty()) << first.out;
  // A different seed, so an equal town has to come from the store and not from replaying the same
  // run.
  RunResult second = Exec("--headless --autoplay --scene Arcade --seconds 2 --seed 6 --data-dir " + dir);
  ASSERT_EQ(second.code, 0) << second.out;
  EXPECT_EQ(line(second.out, "town at start: "), left);
}

// A seed and the fixed frame replay a run exactly, whatever the SDK threads, the step threads and the
// machine's load do: the log of a second run on one step thread, from a fresh save as the first on two,
// is the same line for line.
TEST(Executable, ASeededRunReplaysItsLogLineForLine) {
  const std::string args = "--headless --autoplay --scene Level --seconds 40 --seed 5 --data-dir ";
  // Each run gets its own empty folder, as a save left by the first would change the second. The
  // folder names differ, so a log line that printed its path would break the comparison too.
  RunResult first = Exec(args + TempDataDir("replay-a") + " --threads 2");
  RunResult second = Exec(args + TempDataDir("replay-b") + " --threads 1");
  ASSERT_EQ(first.code, 0) << first.out;
  ASSERT_EQ(second.code, 0) << second.out;
  // Makes sure that the SDK modules came up during the run; otherwise equal logs would say nothing
  // about their threads.
  EXPECT_NE(first.out.find("[ORVO] All modules are initialized."), std::string::npos) << first.out;
  std::istringstream a(first.out), b(second.out);
  std::string la, lb;
  // Compares line by line and stops at the first difference, which names the exact line. Later
  // lines would mostly repeat the same divergence.
  for (int line = 1; std::getline(a, la); ++line) {
    ASSERT_TRUE(std::getline(b, lb)) << "the second run ends at line " << line;
    ASSERT_EQ(la, lb) << "line " << line;
  }
  // The loop ends with the first log, so extra lines at the end of the second would go unnoticed
  // without this.
  EXPECT_FALSE(std::getline(b, lb)) << "the second run goes on: " << lb;
}

}  // namespace
}  // namespace ih
