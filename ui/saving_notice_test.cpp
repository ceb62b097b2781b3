// The banner that tells the player progress is not being saved: driven by the store's own failures
// through the fault shim, and, in the shipped scenes, made once at boot and kept through the menu and a
// level.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/testing/FaultyDisk.h"
#include "engine/testing/AllocCounter.h"
#include "engine/testing/ScratchDir.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/SavingNotice.h"

namespace ih {
namespace {

namespace fs = std::filesystem;
using ih::testing::FaultyDisk;

GameObject* UiNode(const char* name, Transform* parent = nullptr) {
  auto* g = new GameObject(name);
  g->ReplaceTransform<RectTransform>();
  if (parent) g->transform().SetParent(parent, false);
  return g;
}

class SavingNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    dir_ = ih::testing::ScratchDir("saving-notice");
    DataDir::Set(dir_.string());
    disk_ = std::make_unique<FaultyDisk>(dir_);
    Time::set_timeScale(1.f);
  }
  void TearDown() override {
    world_.reset();
    Prefs::Close();
    disk_.reset();
    DataDir::Set("");
    Time::set_timeScale(1.f);
    fs::remove_all(dir_);
  }
  // The banner as the boot scene's template lays it out: the component on the root, the panel
  // (hidden) with its text under it.
  void MakeNotice() {
    world_ = std::make_unique<World>();
    GameObject* root = UiNode("SavingNotice");
    root->SetActive(false);  // wired before it wakes, as a copy of the template is
    panel_ = UiNode("Panel", &root->transform());
    panel_->SetActive(false);
    text_ = UiNode("Message", &panel_->transform())->AddComponent<Text>();
    notice_ = root->AddComponent<SavingNotice>();
    notice_->panel = panel_;
    notice_->message = text_;
    root->SetActive(true);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_->Tick(1.f / 60.f);
  }
  bool Shown() const { return panel_->activeSelf(); }

  LogCapture log_;
  fs::path dir_;
  std::unique_ptr<FaultyDisk> disk_;
  std::unique_ptr<World> world_;
  GameObject* panel_ = nullptr;
  Text* text_ = nullptr;
  SavingNotice* notice_ = nullptr;
};

TEST_F(SavingNoticeTest, ShowsWhileCommitsFailAndGoesAtTheFirstThatLands) {
  const std::string sentence = "Progress will not be saved: the disk is full.";
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  MakeNotice();
  Prefs::SetInt("money", 100);
  Frames(3);
  ASSERT_EQ(Prefs::commitCount(), 1u);
  EXPECT_FALSE(Shown());

  // A pick-up once the disk is full, during a pause (a level-up offer stops game time). The commit
  // fails at the end of the frame; the next frame, before it is drawn, shows the banner.
  disk_->Set(FaultyDisk::Fault::Full);
  Time::set_timeScale(0.f);
  Prefs::SetInt("money", 101);
  Frames(1);
  EXPECT_EQ(Prefs::savingProblem(), sentence);
  Frames(1);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(text_->text(), sentence);
  EXPECT_TRUE(notice_->showing());
  Frames(200);  // retries keep failing: the banner stays
  EXPECT_TRUE(Shown());

  disk_->Set(FaultyDisk::Fault::None);
  int frames = 0;
  while (Prefs::hasPendingWrites() && frames < 300) {
    EXPECT_TRUE(Shown());
    Frames(1);
    ++frames;
  }
  ASSERT_FALSE(Prefs::hasPendingWrites());
  EXPECT_TRUE(Prefs::savingProblem().empty());
  Frames(1);
  EXPECT_FALSE(Shown());
}

TEST_F(SavingNoticeTest, AStoreOpenedReadOnlyShowsItFromTheFirstFrameAndWarmFramesAllocateNothing) {
  // A healthy store: nothing shown.
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  Prefs::SetInt("money", 5);
  Prefs::Close();

  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only disk" : "healthy disk");
    disk_->Set(readOnly ? FaultyDisk::Fault::ReadOnly : FaultyDisk::Fault::None);
    EXPECT_EQ(Prefs::Open(dir_.string()), !readOnly);
    EXPECT_EQ(Prefs::GetInt("money"), 5);
    EXPECT_EQ(Prefs::savingProblem().empty(), !readOnly) << Prefs::savingProblem();
    MakeNotice();
    EXPECT_EQ(Shown(), readOnly) << "from Awake, before any frame";
    Frames(30);
    EXPECT_EQ(Shown(), readOnly);
    if (readOnly) {
      EXPECT_EQ(text_->text(), "Progress will not be saved: the disk is read-only.");
    }
    ih::testing::AllocationScope allocations;
    Frames(120);
    EXPECT_EQ(allocations.count(), 0u);
    world_.reset();
    Prefs::Close();
  }
}

// The shipped boot scene: one banner, kept through every scene load, above the menu and the level.
TEST_F(SavingNoticeTest, TheBootSceneMakesOneBannerThatStaysThroughTheMenuAndALevel) {
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  Resources::SetRoot(fs::path(IH_SOURCE_DIR) / "assets");
  world_ = std::make_unique<World>();
  ASSERT_TRUE(world_->LoadSceneNow("Boot"));
  Frames(3);
  SavingNotice* notice = SavingNotice::Instance.get();
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(notice->panel);
  EXPECT_FALSE(notice->showing());

  disk_->Set(FaultyDisk::Fault::Full);
  Prefs::SetInt("money", 7);
  Frames(2);
  EXPECT_TRUE(notice->showing());
  ASSERT_TRUE(notice->message);
  EXPECT_EQ(notice->message->text(), "Progress will not be saved: the disk is full.");

  for (const char* scene : {"MainMenu", "Level", "MainMenu"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(world_->LoadSceneNow(scene));
    Frames(2);
    EXPECT_EQ(SavingNotice::Instance.get(), notice);
    EXPECT_EQ(world_->FindObjectsOfType<SavingNotice>().size(), 1u);
    EXPECT_TRUE(notice->showing());
  }
  disk_->Set(FaultyDisk::Fault::None);
  for (int i = 0; i < 300 && Prefs::hasPendingWrites(); ++i) Frames(1);
  Frames(1);
  EXPECT_FALSE(notice->showing());
}

}  // namespace
}  // namespace ih
