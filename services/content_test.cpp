// The shipped service-layer content: the boot scene's core, its modules, providers, records and popup.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/reflect/Json.h"
#include "engine/assets/Resources.h"
#include "engine/ui/PointerEvents.h"
#include "services/AdjustAttribConfiguration.h"
#include "services/BaseAnalyticsProvider.h"
#include "services/ConsentInitializer.h"
#include "services/testing/ServiceTestKit.h"

namespace ih {
namespace {

using ::testing::UnorderedElementsAre;
using testing::ServicesTest;

class ShippedContentTest : public ServicesTest {
 protected:
  // Points the loader at the repository's own assets after the base set-up, so these tests read
  // what ships and not generated files.
  void SetUp() override {
    ServicesTest::SetUp();
    Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "assets");
  }
};

TEST_F(ShippedContentTest, TheBootSceneHoldsOneCore) {
  std::ifstream in(std::filesystem::path(IH_SOURCE_DIR) / "assets/scenes/Boot.json");
  Json scene = Json::parse(in);
  int cores = 0;
  // A root without a components key counts as having none, and each comparison adds 0 or 1. Only
  // the roots' own components are examined, not those of child objects.
  for (const Json& root : scene["roots"])
    for (const Json& c : root.value("components", Json::array())) cores += c["type"] == "OrvoCore";
  EXPECT_EQ(cores, 1);
}

TEST_F(ShippedContentTest, FiveModulesThreeProvidersAndRecordsWithoutASecret) {
  // This test loads assets without StartApp(), so it brings a World of its own.
  World world;
  std::vector<OrvoModuleKey> keys;
  for (BaseInitializer* m : Resources::LoadAll<BaseInitializer>(OrvoCore::kInitializersFolder)) {
    keys.push_back(m->ModuleKey());
    // With no dependencies, no shipped module can be held back by another at start-up.
    EXPECT_TRUE(m->ModuleDependencies().empty());
  }
  // The loading order does not matter, but the set must match exactly: an extra, missing or
  // repeated key fails.
  EXPECT_THAT(keys, UnorderedElementsAre(OrvoModuleKey::AppsFlyerWrapper, OrvoModuleKey::AnalyticsManager,
                                         OrvoModuleKey::ConsentInitializer, OrvoModuleKey::FacebookWrapper,
                                         OrvoModuleKey::FirebaseWrapper));
  EXPECT_EQ(Resources::LoadAll<BaseAnalyticsProvider>("AnalyticsProviders").size(), 3u);
  ASSERT_NE(Resources::Load<OrvoAppConfiguration>(OrvoAppConfiguration::kResourcePath), nullptr);
  auto* attrib = Resources::Load<AdjustAttribConfiguration>(AdjustAttribConfiguration::kResourcePath);
  ASSERT_NE(attrib, nullptr);
  EXPECT_EQ(attrib->SecretId, 0);
  // The bitwise OR is 0 only if all four values are 0.
  EXPECT_EQ(attrib->Info1 | attrib->Info2 | attrib->Info3 | attrib->Info4, 0);
  EXPECT_FALSE(attrib->AdjustEvents.empty());
}

TEST_F(ShippedContentTest, AFirstStartAsksOnceAndThenEveryModuleFinishes) {
  StartApp();
  EXPECT_EQ(OrvoCore::Configuration()->UseConsentFlow, true);
  auto* consent = dynamic_cast<ConsentInitializer*>(OrvoCore::ConsentManager());
  ASSERT_NE(consent, nullptr);
  Tick(90);
  PrePermissionPopup* popup = consent->popup();
  ASSERT_NE(popup, nullptr);
  // Checks that the shipped popup has its references wired before they are dereferenced below.
  ASSERT_TRUE(popup->_text && popup->_yesButton && popup->_noButton && popup->_animParent);
  EXPECT_FALSE(popup->_text->text().empty());
  // Tests the shipped curves at their ends: the opening must arrive at full size and the closing
  // at nothing.
  EXPECT_NEAR(popup->_animParent->localScale().x, 1.f, 1e-4f);
  EXPECT_NEAR(popup->_closeAnim.Evaluate(1.f), 0.f, 1e-4f);
  PointerEventData e;
  popup->_yesButton->OnPointerClick(e);
  Tick(15);
  // Modules may need a varying number of frames after the answer, so the test polls instead of
  // counting ticks. The 5 matches the five keys listed in the test above.
  EXPECT_TRUE(TickUntil([&] { return HasLineContaining("[ORVO] All modules are initialized. Module Count: 5"); }));
  EXPECT_TRUE(TickUntil([&] { return HasLineContaining("Adjust is ready."); }));
  EXPECT_FALSE(HasLineContaining("[Analytics Event]"));  // no slot fell back to the placeholder
}

}  // namespace
}  // namespace ih
