// Saved numbers read with their sane range.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsRange.h"
#include "engine/testing/ScratchDir.h"

namespace ih {
namespace {

// Each test gets an open store in its own scratch folder. The log capture is a member, so it
// exists before SetUp opens the store.
class PrefsRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    dir_ = ih::testing::ScratchDir("prefs-range");
    ASSERT_TRUE(Prefs::Open(dir_.string()));
  }
  void TearDown() override {
    // The store is closed first, so that no connection is open on files being deleted.
    Prefs::Close();
    std::filesystem::remove_all(dir_);
  }
  int Warnings() const {
    int n = 0;
    // The comparison adds 1 for a warning and 0 for anything else.
    for (const LogEntry& e : log_.entries()) n += e.level == LogLevel::Warning;
    return n;
  }

  std::filesystem::path dir_;
  LogCapture log_;
};

TEST_F(PrefsRangeTest, ValuesOutsideTheirRangeAreClampedWithAWarningNamingTheKey) {
  struct Case {
    int stored;
    int reads;
    const char* warning;  // null: in range, nothing said
  } cases[] = {{5, 5, nullptr},
               {0, 0, nullptr},
               {10, 10, nullptr},
               {-1, 0, "Saved value 'count' is -1, outside 0..10; using 0"},
               {11, 10, "Saved value 'count' is 11, outside 0..10; using 10"},
               {INT_MIN, 0, "Saved value 'count' is -2147483648, outside 0..10; using 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Cleared per case, so that the counts below belong to this stored value alone.
    log_.Clear();
    Prefs::SetInt("count", c.stored);
    EXPECT_EQ(PrefsRange::GetInt("count", 3, 0, 10), c.reads);
    EXPECT_EQ(Prefs::GetInt("count"), c.stored) << "reading writes nothing";
    if (c.warning)
      EXPECT_EQ(log_.Count(c.warning), 1);
    else
      EXPECT_EQ(Warnings(), 0);
  }
  Prefs::DeleteKey("count");
  EXPECT_EQ(PrefsRange::GetInt("count", 3, 0, 10), 3) << "a missing key reads its default";
  EXPECT_FALSE(Prefs::HasKey("count"));
}

TEST_F(PrefsRangeTest, AnIndexOutsideItsListReadsAsTheFirstEntry) {
  struct Case {
    // With 3 entries, index 2 is the last good one and 3 already reads as 0. With a count of 0
    // there is no upper end, so 7 passes and only -4 is corrected.
    int stored, count, reads;
  } cases[] = {{2, 3, 2}, {3, 3, 0}, {20, 12, 0}, {-1, 3, 0}, {7, 0, 7}, {-4, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stored << " of " << c.count);
    Prefs::SetInt("index", c.stored);
    EXPECT_EQ(PrefsRange::GetIndex("index", 0, c.count), c.reads);
  }
  EXPECT_TRUE(log_.Contains("Saved value 'index' is 20, outside 0..11; using 0"));
}

TEST_F(PrefsRangeTest, FloatsOutsideTheirRangeAreClamped) {
  struct Case {
    // Infinity is above FLT_MAX and reads as FLT_MAX; minus infinity is below 0 and reads as 0.
    float stored, reads;
  } cases[] = {{12.5f, 12.5f}, {-3.f, 0.f}, {INFINITY, FLT_MAX}, {-INFINITY, 0.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Prefs::SetFloat("time", c.stored);
    EXPECT_EQ(PrefsRange::GetFloat("time", 0.f, 0.f, FLT_MAX), c.reads);
  }
}

TEST_F(PrefsRangeTest, ABadValueReadEveryFrameIsReportedOnceUntilItChanges) {
  Prefs::SetInt("money", -5);
  // A hundred reads of -5 make one warning, because the text recorded for the key stays "-5".
  for (int i = 0; i < 100; ++i) PrefsRange::GetInt("money", 100, 0, INT_MAX);
  EXPECT_EQ(Warnings(), 1);
  Prefs::SetInt("money", -6);
  PrefsRange::GetInt("money", 100, 0, INT_MAX);
  PrefsRange::GetInt("money", 100, 0, INT_MAX);
  EXPECT_EQ(Warnings(), 2) << "another bad value is news";
  Prefs::SetInt("diamond", -6);
  PrefsRange::GetInt("diamond", 10, 0, INT_MAX);
  EXPECT_EQ(Warnings(), 3) << "each key for itself";

  // A store opened afresh says it again.
  Prefs::Close();
  // Another folder gives another filePath(), which is what makes Report clear its record; -6 was
  // already reported for 'money' in the first store.
  ASSERT_TRUE(Prefs::Open((dir_ / "other").string()));
  Prefs::SetInt("money", -6);
  PrefsRange::GetInt("money", 100, 0, INT_MAX);
  EXPECT_EQ(Warnings(), 4);
}

}  // namespace
}  // namespace ih
