/*
 * Checks where StackLayout puts its children, as a downward column and as a centred row, by
 * reading anchored positions after a Step. Each test then hides a child and steps again, expecting
 * the rest to close the gap.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "ui/StackLayout.h"
#include "ui/testing/HudTest.h"

namespace ih {
namespace {

class StackLayoutTest : public HudTest {
 protected:
  RectTransform* Child(RectTransform* parent, const char* name, Vector2 size) {
    RectTransform* rt = RectTransform::Create(name, parent);
    rt->set_sizeDelta(size);
    return rt;
  }
};

TEST_F(StackLayoutTest, AColumnRunsDownFromTheTopAndClosesUpOverHiddenRows) {
  RectTransform* list = RectTransform::Create("Rows");
  auto* layout = list->gameObject().AddComponent<StackLayout>();
  layout->spacing = 10;
  layout->padding = 5;
  RectTransform* a = Child(list, "A", {200, 40});
  RectTransform* b = Child(list, "B", {200, 60});
  RectTransform* c = Child(list, "C", {200, 40});
  Step();
  // Offsets add up from the padding: A at 5, B at 5 + 40 + 10 = 55, C at 55 + 60 + 10 = 125,
  // negative because y points up from the top anchor.
  EXPECT_EQ(a->anchoredPosition(), Vector2(0, -5));
  EXPECT_EQ(b->anchoredPosition(), Vector2(0, -55));
  EXPECT_EQ(c->anchoredPosition(), Vector2(0, -125));
  EXPECT_EQ(c->anchorMin(), Vector2(0.5f, 1.f));
  EXPECT_EQ(c->pivot(), Vector2(0.5f, 1.f));

  b->gameObject().SetActive(false);
  Step();
  EXPECT_EQ(c->anchoredPosition(), Vector2(0, -55));
}

TEST_F(StackLayoutTest, ACentredRowSharesTheMiddle) {
  RectTransform* row = RectTransform::Create("Costs");
  auto* layout = row->gameObject().AddComponent<StackLayout>();
  layout->vertical = false;
  layout->centred = true;
  layout->spacing = 10;
  RectTransform* money = Child(row, "Money", {100, 40});
  RectTransform* apple = Child(row, "Apple", {50, 40});
  Step();
  // The row is 100 + 10 + 50 = 160 wide, so it starts at -80, and Apple's left edge lands at -80 +
  // 100 + 10 = 30.
  EXPECT_EQ(money->anchoredPosition(), Vector2(-80, 0));
  EXPECT_EQ(apple->anchoredPosition(), Vector2(30, 0));
  EXPECT_EQ(apple->pivot(), Vector2(0, 0.5f));
  money->gameObject().SetActive(false);
  Step();
  EXPECT_EQ(apple->anchoredPosition(), Vector2(-25, 0)) << "alone, it sits in the middle";
}

}  // namespace
}  // namespace ih
