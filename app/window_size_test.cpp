// The remembered window size: what a later run reads back, and what it refuses to open.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "app/WindowSize.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/ScratchDir.h"

namespace ih {
namespace {

// Every test runs on a preferences store in its own scratch directory, with the log captured so
// that a test can check both for a warning and for the lack of one.
class WindowSizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    dir = ih::testing::ScratchDir("window-size");
    ASSERT_TRUE(Prefs::Open(dir.string()));
  }
  void TearDown() override {
    // The store is closed before its directory is removed from under it.
    Prefs::Close();
    std::filesystem::remove_all(dir);
  }
  // Stands in for a restart: closing the store and opening the same directory again means the next
  // load has to find what was saved there.
  void Reopen() {
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir.string()));
  }
  std::filesystem::path dir;
  LogCapture log;
};

TEST_F(WindowSizeTest, ASavedSizeIsReadByTheNextRun) {
  EXPECT_EQ(LoadWindowSize(), std::nullopt) << "never saved";
  SaveWindowSize({1600, 900});
  Reopen();
  EXPECT_EQ(LoadWindowSize(), (Vector2Int{1600, 900}));
  SaveWindowSize({10, 900});  // not a window: the size before stays
  EXPECT_EQ(LoadWindowSize(), (Vector2Int{1600, 900}));
  EXPECT_FALSE(log.Contains("window size")) << "nothing to warn about";
}

TEST_F(WindowSizeTest, AStoredValueThatIsNotASizeOpensTheDefaultWithAWarning) {
  struct Case {
    const char* what;
    std::function<void()> store;
  };
  // Each case spoils the pair in one way: a number out of range, a missing height or a value of
  // another type. Where one half is spoiled, the other is a plausible size, so a load that checked
  // only one of the two would fail here.
  const Case cases[] = {
      {"too small", [] { Prefs::SetInt(kWindowWidthKey, 20), Prefs::SetInt(kWindowHeightKey, 600); }},
      {"negative", [] { Prefs::SetInt(kWindowWidthKey, 800), Prefs::SetInt(kWindowHeightKey, -600); }},
      {"too large", [] { Prefs::SetInt(kWindowWidthKey, 100000), Prefs::SetInt(kWindowHeightKey, 600); }},
      {"width alone", [] { Prefs::SetInt(kWindowWidthKey, 800); }},
      {"a text", [] { Prefs::SetString(kWindowWidthKey, "wide"), Prefs::SetInt(kWindowHeightKey, 600); }},
      {"a float", [] { Prefs::SetFloat(kWindowWidthKey, 800.5f), Prefs::SetInt(kWindowHeightKey, 600); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, "width alone" would find the height of 768 saved at the end of the case before
    // it.
    Prefs::DeleteAll();
    // An earlier case's warning would otherwise satisfy the check below.
    log.Clear();
    c.store();
    EXPECT_EQ(LoadWindowSize(), std::nullopt);
    EXPECT_TRUE(log.Contains("the remembered window size")) << "said once, plainly";
    // The next save replaces whatever was there.
    SaveWindowSize({1024, 768});
    EXPECT_EQ(LoadWindowSize(), (Vector2Int{1024, 768}));
  }
}

}  // namespace
}  // namespace ih
