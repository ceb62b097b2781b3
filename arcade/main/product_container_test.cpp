/*
 * Checks that clearing a permanent product container empties its list and its saved record at
 * once, while the item objects shrink away over the next frames. A restart then builds a second
 * container under the same object name, "Stack", which is also the Prefs key, to show that nothing
 * is loaded back.
 */
#include <gtest/gtest.h>

#include "arcade/base/ProductContainerSequencerBase.h"
#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/ProductContainer.h"
#include "engine/prefs/Prefs.h"

namespace ih {
namespace {

class UnlimitedLayout : public ProductContainerSequencerBase {
 public:
  int GetCapacity() override { return -1; }
};

class ProductContainerMainTest : public ArcadeTest {};

TEST_F(ProductContainerMainTest, ClearingShrinksTheItemsAwayAndIsSaved) {
  GameObject* go = GameObject::Create("Stack");
  go->AddComponent<UnlimitedLayout>();
  auto* c = go->AddComponent<ProductContainer>();
  c->isPermanent = true;
  Step();
  c->Pull(Apple()->Generate(nullptr), nullptr);
  c->Pull(Bread()->Generate(nullptr), nullptr);
  // Held as a Ref because the item is destroyed during the test and the last check needs it to
  // read as false then.
  Ref<ProductItem> apple = c->products[0];

  c->DestroyAllProducts();
  EXPECT_EQ(c->productCount(), 0) << "the list empties at once";
  EXPECT_EQ(Prefs::GetString("Stack"), R"({"productItems":[]})");
  StepSeconds(0.15f);
  ASSERT_TRUE(apple);
  EXPECT_GT(apple->transform().localScale().x, 0.f) << "still shrinking";
  EXPECT_LT(apple->transform().localScale().x, 1.f);
  StepSeconds(0.2f);
  EXPECT_FALSE(apple);

  Restart();
  GameObject* again = GameObject::Create("Stack");
  again->AddComponent<UnlimitedLayout>();
  auto* loaded = again->AddComponent<ProductContainer>();
  loaded->isPermanent = true;
  Step();
  EXPECT_EQ(loaded->productCount(), 0) << "a cleared stack stays cleared after a restart";
}

}  // namespace
}  // namespace ih
