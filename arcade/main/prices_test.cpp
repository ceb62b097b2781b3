// What the town charges and pays, in designer data: a price or an amount below its floor would turn a cost
// into income (a negative upgrade price pays the player, a negative take makes a pile grow), so such a file
// does not load, and the asset check names the file and the field.
#include <gtest/gtest.h>

#include <string>

#include "arcade/base/testing/ArcadeTest.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"

namespace ih {
namespace {

class PricesTest : public ArcadeTest {};

TEST_F(PricesTest, PricesAndAmountsBelowTheirFloorAreRefusedNamingTheFileAndTheField) {
  const struct {
    const char* component;  // one component of a template, as it is written in data
    const char* error;      // empty: it loads
  } cases[] = {
      {R"({"type": "MoneyInteractor", "moneyAmount": -100})", "/components/0/moneyAmount: must not be negative, found -100"},
      {R"({"type": "MoneyInteractorAlternativeAnimated", "moneyForOneTick": -5})",
       "/components/0/moneyForOneTick: must not be negative, found -5"},
      {R"({"type": "ConstructorProductInteractor", "moneyAmount": -1})", "/components/0/moneyAmount: must not be negative"},
      {R"({"type": "ConstructorProductInteractor", "requirements": {"items": [{"amount": 2}, {"amount": -4}]}})",
       "/components/0/requirements/items/1/amount: must not be negative, found -4"},
      {R"({"type": "Upgrader", "upgrades": [{"id": "speed", "infos": [{"price": 50}, {"price": -50}]}]})",
       "/components/0/upgrades/0/infos/1/price: must not be negative, found -50"},
      {R"({"type": "Upgrader", "upgrades": [{"id": "speed", "infos": [{"price": 50, "rewardPrice": -5}]}]})",
       "/components/0/upgrades/0/infos/0/rewardPrice: must be at least -1, found -5"},
      {R"({"type": "SalesCounter", "prices": [{"price": -3}]})", "/components/0/prices/0/price: must not be negative, found -3"},
      {R"({"type": "MoneyStackerGeneric", "collectedMoneyAfterWait": -30})",
       "/components/0/collectedMoneyAfterWait: must not be negative, found -30"},
      {R"({"type": "MoneyStackerGeneric", "multiplier": -1})", "/components/0/multiplier: must not be negative"},
      {R"({"type": "MoneyStackerPerformance", "moneyPerTick": -2})", "/components/0/moneyPerTick: must not be negative"},
      {R"({"type": "MoneyStackerPerformance", "maxMoneyAmount": -7})", "/components/0/maxMoneyAmount: must be at least -1, found -7"},
      // What the floors let through: free things, no second price, no limit.
      {R"({"type": "MoneyInteractor", "moneyAmount": 0, "moneyForOneTick": 0})", ""},
      {R"({"type": "Upgrader", "upgrades": [{"id": "free", "infos": [{"price": 0, "rewardPrice": -1}]}]})", ""},
      {R"({"type": "MoneyStackerPerformance", "maxMoneyAmount": -1})", ""},
      {R"({"type": "MoneyStackerGeneric", "collectedMoneyAmount": 0, "multiplier": 0})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    const std::string text = Str(R"({"name": "Cheap", "components": [)", c.component, "]}");
    const std::string path = Str("templates/Cheap", &c - cases);
    try {
      auto* loaded = dynamic_cast<GameObject*>(AssetStore::Current().LoadFromText(path, text, "templates/Cheap.json"));
      EXPECT_STREQ(c.error, "");
      EXPECT_NE(loaded, nullptr);
    } catch (const AssetError& e) {
      EXPECT_NE(*c.error, 0) << e.what();
      EXPECT_NE(std::string(e.what()).find(Str("templates/Cheap.json: ", c.error)), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace ih
