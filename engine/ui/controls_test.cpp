/*
 * Drives toggles and sliders with simulated pointer input and checks their values, what they show
 * and whom they notify. Boxes are placed in canvas units from the centre, pointers in screen
 * pixels with the centre at (960, 540), one unit to the pixel. A box at x -100 is therefore tapped
 * at x 860.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/testing/UiScene.h"

namespace ih {
namespace {

class ControlsTest : public testing::UiScene {
 protected:
  Toggle* MakeToggle(const char* name, Vector2 pos, ToggleGroup* group = nullptr) {
    Image* back = ImageBox(name, canvas, pos, {60, 60});
    Image* check = ImageBox("Check", back, {0, 0}, {40, 40});
    // Keeps the mark out of raycasts, so taps land on the box beneath it.
    check->raycastTarget = false;
    // Set up inactive, as data would be, so the group is known when the toggle wakes.
    back->gameObject().SetActive(false);
    auto* t = back->gameObject().AddComponent<Toggle>();
    t->graphic = check;
    t->group = group;
    back->gameObject().SetActive(true);
    return t;
  }
  static float Shown(const Toggle* t) { return t->graphic->tint().a; }

  Canvas* canvas = MakeCanvas();
};

TEST_F(ControlsTest, ATogglesFlipsOnClickAndShowsItsMark) {
  Toggle* t = MakeToggle("Sound", {0, 0});
  std::vector<bool> changes;
  t->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
  EXPECT_TRUE(t->isOn());
  EXPECT_EQ(Shown(t), 1.f);
  Tap(0, {960, 540});
  EXPECT_FALSE(t->isOn());
  EXPECT_EQ(Shown(t), 0.f);
  t->SetIsOnWithoutNotify(true);
  t->set_interactable(false);
  Tap(0, {960, 540});
  EXPECT_TRUE(t->isOn());
  // Just the first tap notified: the silent setter adds nothing, and the second tap met a toggle
  // that was not interactable.
  EXPECT_EQ(changes, (std::vector<bool>{false}));
}

TEST_F(ControlsTest, TogglesInAGroupKeepOneOn) {
  auto* group = canvas->gameObject().AddComponent<ToggleGroup>();
  Toggle* low = MakeToggle("Low", {-100, 0}, group);
  Toggle* high = MakeToggle("High", {100, 0}, group);
  // Both start on in data: the later one wins.
  EXPECT_FALSE(low->isOn());
  EXPECT_TRUE(high->isOn());
  Tap(0, {860, 540});
  EXPECT_TRUE(low->isOn());
  EXPECT_FALSE(high->isOn());
  EXPECT_EQ(Shown(high), 0.f);
  Tap(0, {860, 540});  // the one that is on stays on
  EXPECT_TRUE(low->isOn());
  group->allowSwitchOff = true;
  // The same tap that changed nothing before now leaves the group with none on.
  Tap(0, {860, 540});
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ControlsTest, ASliderFollowsThePointerFromThePressOn) {
  Image* track = ImageBox("Track", canvas, {0, 0}, {400, 40});  // x 760..1160
  RectTransform* fill = RectTransform::Create("Fill", &track->transform());
  fill->set_sizeDelta({0, 0});
  RectTransform* handle = Box("Handle", track, {0, 0}, {20, 40});
  auto* slider = track->gameObject().AddComponent<Slider>();
  slider->fillRect = fill;
  slider->handleRect = handle;
  slider->minValue = 0;
  slider->maxValue = 10;
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });

  // (860 - 760) / 400 is 0.25, which on a range of 0 to 10 gives 2.5.
  Down(0, {860, 540});  // a quarter along
  EXPECT_FLOAT_EQ(slider->value(), 2.5f);
  EXPECT_NEAR(fill->ScreenRect().width, 100.f, 1e-3f);
  EXPECT_NEAR(handle->position().x, 860.f, 1e-3f);
  // Two pixels further make 102 / 400, or 2.55.
  Move(0, {862, 540});  // no threshold for a slider
  EXPECT_FLOAT_EQ(slider->value(), 2.55f);
  Move(0, {2000, 540});
  Up(0, {2000, 540});
  EXPECT_EQ(slider->value(), 10.f);
  // One for the press and one for each move; the last move stops at the maximum, and the release
  // there changes nothing more.
  EXPECT_EQ(values.size(), 3u);

  slider->wholeNumbers = true;
  slider->direction = Slider::Direction::RightToLeft;
  // Now measured from the right edge: (1160 - 860) / 400 is 0.75, or 7.5. The handle then sits at
  // the rounded 8, a fifth of the track from the left.
  Tap(0, {860, 540});
  EXPECT_EQ(slider->value(), 8.f);  // 7.5 rounded
  EXPECT_NEAR(handle->position().x, 760.f + 400.f * 0.2f, 1e-3f);
  slider->set_value(-5);
  EXPECT_EQ(slider->value(), 0.f);
}

}  // namespace
}  // namespace ih
