/*
 * Pins down where saved data goes by setting the flag and the environment variables and reading
 * back the resolved path. Both are process-wide, so the fixture saves the variables before each
 * test and afterwards restores them and clears the flag. One table covers the order of the
 * sources; the other tests cover a missing HOME and the creation of the directory on disk.
 */
#include "engine/core/DataDir.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/testing/ScratchDir.h"

namespace ih {
namespace {

namespace fs = std::filesystem;

// Saves the variables the resolution reads and puts them back afterwards.
class DataDirTest : public ::testing::Test {
 protected:
  static constexpr const char* kVars[] = {"IRONHOLD_DATA_DIR", "XDG_DATA_HOME", "HOME"};
  void SetUp() override {
    for (size_t i = 0; i < std::size(kVars); ++i) {
      const char* v = std::getenv(kVars[i]);
      // Unset is kept apart from empty, so TearDown can unset a variable again instead of leaving
      // it as an empty string.
      saved_[i] = v ? std::optional<std::string>(v) : std::nullopt;
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kVars); ++i) SetVar(kVars[i], saved_[i]);
    DataDir::Set("");
  }
  static void SetVar(const char* name, const std::optional<std::string>& v) {
    if (v)
      setenv(name, v->c_str(), 1);
    else
      unsetenv(name);
  }
  std::optional<std::string> saved_[std::size(kVars)];
};

TEST_F(DataDirTest, FirstSourceThatIsSetWins) {
  const std::string cwd = fs::current_path().string();
  struct Case {
    const char* name;
    const char* flag;  // --data-dir
    std::optional<std::string> ironhold, xdg, home;
    std::string expected;
  };
  // Rows also fill in the sources ranked below the expected one, so a wrong order gives a
  // different path. A relative flag or IRONHOLD_DATA_DIR is joined to the current directory, with
  // dot-dot folded away, while a relative XDG_DATA_HOME falls through to HOME.
  const Case cases[] = {
      {"flag over everything", "/flag/dir", "/env", "/xdg", "/home/u", "/flag/dir"},
      {"relative flag", "saves/../data", "/env", "/xdg", "/home/u", cwd + "/data"},
      {"environment over XDG", "", "/env/dir", "/xdg", "/home/u", "/env/dir"},
      {"relative environment", "", "here", "/xdg", "/home/u", cwd + "/here"},
      {"XDG", "", std::nullopt, "/xdg", "/home/u", "/xdg/ironhold"},
      {"empty environment is unset", "", "", "/xdg", "/home/u", "/xdg/ironhold"},
      {"relative XDG is ignored", "", std::nullopt, "rel/xdg", "/home/u", "/home/u/.local/share/ironhold"},
      {"home", "", std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/ironhold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three are set or unset for each row, so nothing carries over from the row before.
    SetVar("IRONHOLD_DATA_DIR", c.ironhold);
    SetVar("XDG_DATA_HOME", c.xdg);
    SetVar("HOME", c.home);
    DataDir::Set(c.flag);
    EXPECT_EQ(DataDir::Resolve(), c.expected);
  }
}

TEST_F(DataDirTest, WithoutHomeFallsBackToTheAccountsDirectory) {
  unsetenv("IRONHOLD_DATA_DIR");
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(DataDir::Resolve(), std::string(account->pw_dir) + "/.local/share/ironhold");
}

TEST_F(DataDirTest, PathCreatesTheDirectoryOnFirstUse) {
  const fs::path root = ih::testing::ScratchDir("datadir");
  // Two missing levels, so Path has to create the parent as well.
  const fs::path dir = root / "a" / "b";
  setenv("IRONHOLD_DATA_DIR", dir.c_str(), 1);
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_EQ(DataDir::Resolve(), dir.string());
  EXPECT_FALSE(fs::exists(dir));  // resolving alone touches nothing
  EXPECT_EQ(DataDir::Path(), dir.string());
  EXPECT_TRUE(fs::is_directory(dir));
  // The EXPECT checks above do not end the test on failure, so this cleanup still runs after a
  // mismatch.
  fs::remove_all(root);
}

}  // namespace
}  // namespace ih
