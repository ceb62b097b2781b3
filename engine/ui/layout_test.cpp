/*
 * Checks where rectangles end up on screen, from the canvas scale down through anchors, pivots,
 * nesting, reparenting and templates. A root canvas turns its reference resolution into a scale
 * factor, children are placed in canvas units against their parent's rectangle, and ScreenRect
 * gives the result in pixels with y up. Most expected values are worked out for a 1920 x 1080
 * screen, whose centre is (960, 540). Setters on a rectangle show in ScreenRect at once, whereas
 * screen size and canvas reference take effect with the next Frame or a forced update.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/Resources.h"
#include "engine/reflect/Instantiate.h"
#include "engine/ui/testing/UiScene.h"

namespace ih {
namespace {

using testing::UiScene;

// Compares with a small tolerance, since positions pass through several float multiplications;
// `what` names the failing case.
void ExpectRect(const Rect& r, const Rect& want, const char* what) {
  EXPECT_NEAR(r.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(r.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(r.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(r.height, want.height, 1e-3f) << what;
}

TEST(CanvasScale, BlendsWidthAndHeightInLogSpace) {
  struct Case {
    Vector2 screen, reference;
    // A match of 0 follows the width and 1 the height.
    float match, want;
  };
  // The scale is the width ratio to the power (1 - match) times the height ratio to the power
  // match. For 960 x 2160 the ratios are 0.5 and 2, so half way gives sqrt(0.5 * 2) = 1, where an
  // average would give 1.25. An empty screen or reference has no usable ratio and gives 1.
  const Case cases[] = {
      {{1920, 1080}, {1920, 1080}, 0.5f, 1.f},
      {{3840, 2160}, {1920, 1080}, 0.3f, 2.f},    // same shape: the match does not matter
      {{1280, 1080}, {1920, 1080}, 0.f, 2.f / 3}, // width only
      {{1280, 1080}, {1920, 1080}, 1.f, 1.f},     // height only
      // Half way in log space is the geometric mean of the two ratios, not their average.
      {{960, 2160}, {1920, 1080}, 0.5f, 1.f},
      {{2560, 1080}, {1920, 1080}, 0.5f, std::sqrt(2560.f / 1920.f)},
      {{1920, 1080}, {1920, 1080}, 7.f, 1.f},     // match clamped
      {{1920, 1080}, {0, 1080}, 0.5f, 1.f},       // no usable reference
      {{0, 0}, {1920, 1080}, 0.5f, 1.f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Canvas::ComputeScaleFactor(c.screen, c.reference, c.match), c.want, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " ref " << c.reference.x << "x" << c.reference.y << " match " << c.match;
}

class LayoutTest : public UiScene {
 protected:
  // At the default size the scale is 1, so canvas units equal pixels until a test changes the
  // screen or the reference.
  Canvas* canvas = MakeCanvas();
};

TEST_F(LayoutTest, AnchorsPivotAndSizeDeltaPlaceTheRectangle) {
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Rect screen;  // pixels, y up
  };
  // Size is the span between the anchors plus sizeDelta, and the pivot sits at its share of that
  // span plus the anchored position. For the left column: width 0 + 300, height 1080 - 100 = 980,
  // pivot at (30, 540), so the bottom is 540 - 490 = 50.
  const Case cases[] = {
      {"centred point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {860, 490, 200, 100}},
      {"offset point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {200, 100}, {960, 440, 200, 100}},
      {"top-right corner, pivot there", {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 60}, {1700, 1000, 200, 60}},
      {"bottom-left, pivot at its centre", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {-50, -50, 100, 100}},
      {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1920, 1080}},
      {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1880, 1060}},
      {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 80}, {0, 10, 1920, 80}},
      {"left column, pivot left", {0, 0}, {0, 1}, {0, 0.5f}, {30, 0}, {300, -100}, {30, 50, 300, 980}},
      {"anchor box over the right third", {2.f / 3, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {1280, 0, 640, 1080}},
  };
  for (const Case& c : cases) {
    RectTransform* rt = RectTransform::Create(c.name, &canvas->transform());
    rt->set_anchorMin(c.anchorMin);
    rt->set_anchorMax(c.anchorMax);
    rt->set_pivot(c.pivot);
    rt->set_sizeDelta(c.sizeDelta);
    rt->set_anchoredPosition(c.anchored);
    ExpectRect(rt->ScreenRect(), c.screen, c.name);
    // The pivot is where the transform is.
    Vector3 p = rt->position();
    // Goes back from the expected rectangle to its pivot: for the top-right case, 1700 + 1 * 200 =
    // 1900, which is 20 in from the edge.
    EXPECT_NEAR(p.x, c.screen.x + c.pivot.x * c.screen.width, 1e-3f) << c.name;
    EXPECT_NEAR(p.y, c.screen.y + c.pivot.y * c.screen.height, 1e-3f) << c.name;
  }
}

TEST_F(LayoutTest, NestedRectanglesFollowTheirParentsSizeAndScale) {
  Screen::SetResolution(960, 540, false);  // canvas scale 0.5
  Frame();
  RectTransform* panel = Box("Panel", canvas, {200, 0}, {800, 400});
  RectTransform* header = RectTransform::Create("Header", panel);
  header->set_anchorMin({0, 1});
  header->set_anchorMax({1, 1});
  header->set_pivot({0.5f, 1});
  header->set_sizeDelta({-20, 100});
  header->set_anchoredPosition({0, -10});
  RectTransform* icon = Box("Icon", header, {0, 0}, {50, 50});

  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  // The canvas's own rectangle stays in reference units around its central pivot, although the
  // screen is only 960 x 540.
  ExpectRect(canvas->rectTransform()->rect(), {-960, -540, 1920, 1080}, "canvas in canvas units");
  ExpectRect(panel->ScreenRect(), {380, 170, 400, 200}, "panel");
  // A local rectangle is measured from the pivot. With the pivot at the top centre, x runs from
  // -390 to 390 and y from -100 to 0.
  ExpectRect(header->rect(), {-390, -100, 780, 100}, "header, local");
  // The panel's top is at 370. The header hangs 10 units, or 5 pixels, below it and is 50 pixels
  // high, so its bottom is 315.
  ExpectRect(header->ScreenRect(), {385, 315, 390, 50}, "header");
  ExpectRect(icon->ScreenRect(), {567.5f, 327.5f, 25, 25}, "icon");

  // Growing the panel moves what is anchored to its edge.
  panel->set_sizeDelta({800, 600});
  // The panel grows by 200 units around its centre, so its top rises by 100 units, or 50 pixels,
  // taking the header and the icon along.
  ExpectRect(header->ScreenRect(), {385, 365, 390, 50}, "header after the panel grew");
  ExpectRect(icon->ScreenRect(), {567.5f, 377.5f, 25, 25}, "icon after the panel grew");
}

TEST_F(LayoutTest, ScreenChangesReachTheLayoutByTheNextFrame) {
  RectTransform* corner = RectTransform::Create("Corner", &canvas->transform());
  corner->set_anchorMin({1, 0});
  corner->set_anchorMax({1, 0});
  corner->set_pivot({1, 0});
  corner->set_sizeDelta({100, 100});

  Screen::SetResolution(1280, 720, false);
  Frame();
  // The scale is now 1280 / 1920 = 2/3, so 100 units are 66.67 pixels, still flush with the right
  // edge.
  ExpectRect(corner->ScreenRect(), {1280 - 200.f / 3, 0, 200.f / 3, 200.f / 3}, "smaller screen");
  EXPECT_NEAR(corner->position().x, 1280.f, 1e-3f);

  // A reference resolution changed in code, laid out at once on request.
  canvas->referenceResolution = {1280, 720};
  // Without this call the old scale would hold until the next frame; after it, reference and
  // screen agree and 100 units are 100 pixels again.
  Canvas::ForceUpdateCanvases();
  ExpectRect(corner->ScreenRect(), {1180, 0, 100, 100}, "reference matches the screen");
}

TEST_F(LayoutTest, MovesThroughThePlainTransformReadBackAsAnchoredPosition) {
  RectTransform* rt = Box("Box", canvas, {0, 0}, {100, 100});
  rt->set_position({1000, 600, 0});
  // The anchors are at the screen centre, so the world position turns into an offset of (1000 -
  // 960, 600 - 540). Were it not stored that way, the next layout pass would move the box back.
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{40, 60}));
  // ...and survive the next layout pass.
  Frame();
  EXPECT_EQ(rt->position(), (Vector3{1000, 600, 0}));

  // offsetMin/offsetMax edit the edges and keep the other one.
  rt->set_offsetMax(rt->offsetMax() + Vector2{50, 0});
  // The left edge stays at 950 while the width grows from 100 to 150. With a central pivot this
  // changes both the size and the anchored position.
  ExpectRect(rt->ScreenRect(), {950, 550, 150, 100}, "right edge moved");
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 40);
  EXPECT_NEAR(rt->rect().height, 40.f, 1e-4f);
}

TEST_F(LayoutTest, ReparentingKeepsTheAnchoredPositionOrTheWorldPosition) {
  Canvas* other = MakeCanvas("Other");
  other->referenceResolution = {960, 540};  // scale 2
  Frame();
  RectTransform* rt = Box("Box", canvas, {100, 0}, {100, 100});

  // With false the numbers are kept and read in the new parent's scale: 100 units right of centre
  // become 200 pixels, and the box doubles to 200 x 200.
  rt->SetParent(&other->transform(), false);
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{100, 0}));
  ExpectRect(rt->ScreenRect(), {1060, 440, 200, 200}, "kept its local placement");

  rt->SetParent(&canvas->transform(), true);
  ExpectRect(rt->ScreenRect(), {1060, 440, 200, 200}, "kept its place on screen");
  // With true the screen rectangle is kept and the offset is worked out anew: the centre at x 1160
  // is 200 units from 960 at scale 1.
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{200, 0}));
}

TEST_F(LayoutTest, ACanvasMovedIntoAnotherBecomesAnOrdinaryRectangle) {
  Canvas* popup = MakeCanvas("Popup");
  RectTransform* rt = popup->rectTransform();
  rt->set_sizeDelta({300, 200});
  // While it is a root, the canvas ignores its sizeDelta; the value is kept and takes effect once
  // it is nested, giving 300 x 200 around the centre.
  ExpectRect(rt->ScreenRect(), {0, 0, 1920, 1080}, "a root covers the screen");
  rt->SetParent(&canvas->transform(), false);
  Frame();
  EXPECT_FALSE(popup->isRootCanvas());
  ExpectRect(rt->ScreenRect(), {810, 440, 300, 200}, "nested");
  // A canvas on a plain transform is reported, not laid out.
  LogCapture log;
  (new GameObject("Plain"))->AddComponent<Canvas>();
  Frame();
  EXPECT_TRUE(log.Contains("Canvas on 'Plain' needs a RectTransform"));
}

TEST_F(LayoutTest, RotatedAndScaledRectanglesContainTheRightPoints) {
  RectTransform* rt = Box("Bar", canvas, {0, 0}, {400, 40});
  rt->set_localEulerAngles({0, 0, 90});  // now 40 wide, 400 tall on screen
  rt->set_localScale({0.5f, 0.5f, 1});   // 20 x 200
  struct Case {
    Vector2 p;
    bool inside;
  } cases[] = {{{960, 540}, true}, {{960, 635}, true}, {{960, 645}, false}, {{975, 540}, false}, {{965, 441}, true}};
  for (const Case& c : cases) EXPECT_EQ(rt->RectangleContainsScreenPoint(c.p), c.inside) << c.p.x << "," << c.p.y;

  Vector2 local;
  ASSERT_TRUE(rt->ScreenPointToLocalPoint({960, 600}, local));
  // The point is 60 pixels above the centre. Undoing the quarter turn puts that along local x, and
  // undoing the scale of 0.5 makes it 120.
  EXPECT_NEAR(local.x, 120.f, 1e-3f);
  EXPECT_NEAR(local.y, 0.f, 1e-3f);
  // Squashed flat it covers nothing and maps nothing.
  rt->set_localScale({0, 1, 1});
  // A zero scale cannot be inverted, so there is no local point to compute, and both calls say no
  // instead of dividing by zero.
  EXPECT_FALSE(rt->RectangleContainsScreenPoint({960, 540}));
  EXPECT_FALSE(rt->ScreenPointToLocalPoint({960, 540}, local));
}

TEST_F(LayoutTest, TemplatesFromDataLayOutWhenInstantiated) {
  Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "engine/ui/testdata/good");
  auto* hud = Resources::Load<GameObject>("templates/Hud");
  ASSERT_NE(hud, nullptr);
  // The template keeps its data as written.
  auto* coinsTemplate = dynamic_cast<RectTransform*>(hud->transform().Find("Coins"));
  ASSERT_NE(coinsTemplate, nullptr);
  // Loading does not lay the template out, so the offsets are still those in the data.
  EXPECT_EQ(coinsTemplate->anchoredPosition(), (Vector2{-20, -20}));

  GameObject* live = Instantiate(*hud);
  // Find returns a plain transform; the cast also checks that the copy kept its rectangle type.
  auto* coins = dynamic_cast<RectTransform*>(live->transform().Find("Coins"));
  auto* label = dynamic_cast<RectTransform*>(live->transform().Find("Coins/Label"));
  ASSERT_TRUE(coins && label);
  // Reference 1280 x 720 matched on height: 1.5 pixels per unit.
  EXPECT_FLOAT_EQ(live->GetComponent<Canvas>()->scaleFactor(), 1.5f);
  // At 1.5 pixels per unit, the 20 unit margin becomes 30 pixels and 200 x 60 units become 300 x
  // 90. No Frame runs in between, so the copy is laid out as soon as it exists.
  ExpectRect(coins->ScreenRect(), {1920 - 30 - 300, 1080 - 30 - 90, 300, 90}, "coins");
  ExpectRect(label->ScreenRect(), {1920 - 30 - 300 + 15, 1080 - 30 - 90, 270, 90}, "label");

  // A copy placed under a parent keeps its anchored position there.
  GameObject* second = Instantiate(coinsTemplate->gameObject(), &canvas->transform());
  auto* rt = dynamic_cast<RectTransform*>(&second->transform());
  ASSERT_NE(rt, nullptr);
  // The same data under a canvas of scale 1: the margin is 20 pixels and the size 200 x 60.
  ExpectRect(rt->ScreenRect(), {1920 - 20 - 200, 1080 - 20 - 60, 200, 60}, "copy under the other canvas");
}

}  // namespace
}  // namespace ih
