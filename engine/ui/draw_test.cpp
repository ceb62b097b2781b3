#include <gtest/gtest.h>

#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/testing/UiScene.h"

namespace ih {
namespace {

using testing::UiScene;

class DrawListTest : public UiScene {};

TEST_F(DrawListTest, ItemsComeBottomFirstWithTheirFinalColour) {
  Canvas* top = MakeCanvas("Top", 1);
  Canvas* bottom = MakeCanvas("Bottom", 0);
  Canvas* world3d = MakeCanvas("World", 9);
  world3d->renderMode = RenderMode::WorldSpace;
  ImageBox("InWorld", world3d, {0, 0}, {10, 10});

  Image* a = ImageBox("A", top, {0, 0}, {10, 10});
  RectTransform* faded = Box("Faded", bottom, {0, 0}, {500, 500});
  faded->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
  Image* b = ImageBox("B", faded, {0, 0}, {100, 100});
  b->color = {1, 0, 0, 0.8f};
  Text* label = RectTransform::Create("Label", &b->transform())->gameObject().AddComponent<Text>();
  label->set_text("Go");
  Image* hidden = ImageBox("Hidden", bottom, {0, 0}, {10, 10});
  hidden->color.a = 0;
  RectTransform::Create("Empty", &bottom->transform())->gameObject().AddComponent<Text>();
  Button* button = ButtonBox("Button", bottom, {300, 0}, {50, 50});
  // Without a fade the disabled colour is there at once, with no frames to wait for.
  button->fadeDuration = 0;
  button->set_interactable(false);

  std::vector<UiDrawItem> items;
  BuildUiDrawList(items);
  // InWorld is left out for want of a projection, Hidden for its zero alpha and Empty for having
  // no text. Bottom's three graphics precede Top's, although Top was made first.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].graphic, b);
  EXPECT_EQ(items[1].graphic, label);
  EXPECT_EQ(items[2].graphic, button->targetGraphic.get());
  EXPECT_EQ(items[3].graphic, a);
  EXPECT_EQ(items[0].image, b);
  EXPECT_EQ(items[1].text, label);
  // The image's own 0.8 times the group's 0.5; the label has just the group's 0.5.
  EXPECT_NEAR(items[0].color.a, 0.4f, 1e-6f);
  EXPECT_NEAR(items[1].color.a, 0.5f, 1e-6f);
  Color d = button->disabledColor;
  EXPECT_EQ(items[2].color, d);
  // A box of 100 by 100 around (960, 540) begins 50 pixels to the left and below.
  EXPECT_EQ(items[0].rect, (Rect{910, 490, 100, 100}));
  EXPECT_TRUE(items[0].axisAligned);

  // Turned, and on a smaller screen.
  b->transform().set_localEulerAngles({0, 0, 30});
  // Half the earlier width and height, so a canvas unit now covers half a pixel.
  Screen::SetResolution(960, 540, false);
  BuildUiDrawList(items);
  EXPECT_FALSE(items[0].axisAligned);
  EXPECT_FLOAT_EQ(items[1].scale, 0.5f);
}

TEST_F(DrawListTest, WorldSpaceCanvasesComeFirstThroughTheCamerasProjection) {
  Canvas* hud = MakeCanvas("Hud");
  Image* overlay = ImageBox("Overlay", hud, {0, 0}, {10, 10});
  Canvas* bar = MakeCanvas("HealthBar", 3);
  bar->renderMode = RenderMode::WorldSpace;
  RectTransform* root = bar->rectTransform();
  root->set_sizeDelta({2, 0.5f});
  // The frame's layout makes the canvas, now in world space, let go of its rect transform before
  // the test positions it.
  Frame();
  root->set_position({5, 2, 10});
  Image* fill = ImageBox("Fill", bar, {0, 0}, {2, 0.5f});
  Image* behind = ImageBox("Behind", bar, {0, 0}, {1, 1});
  // The canvas is at z 10, so this lands at -10, where the projection returns false.
  behind->transform().set_localPosition({0, 0, -20});  // behind the camera

  // A camera looking down +z: 100 pixels per unit, the origin at the screen's centre.
  WorldToScreen project = [](Vector3 w, Vector2& s) {
    if (w.z <= 0.f) return false;
    s = {960 + w.x * 100, 540 + w.y * 100};
    return true;
  };
  std::vector<UiDrawItem> items;
  BuildUiDrawList(items, project);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].graphic, fill);
  EXPECT_EQ(items[1].graphic, overlay);
  // The centre (5, 2) projects to (1460, 740). At 100 pixels per unit the bar measures 200 by 50,
  // so its corner is at (1360, 715).
  EXPECT_EQ(items[0].rect, (Rect{1360, 715, 200, 50}));
  EXPECT_FLOAT_EQ(items[0].scale, 100.f);

  // Without a projection the world-space canvas drops out altogether.
  BuildUiDrawList(items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].graphic, overlay);
}

class UiTweenTest : public UiScene {};

TEST_F(UiTweenTest, ShortcutsAnimateUiValuesAndDieWithTheirComponent) {
  Canvas* canvas = MakeCanvas();
  Image* img = ImageBox("Bar", canvas, {0, 0}, {100, 20});
  RectTransform* rt = img->rectTransform();
  auto* group = canvas->gameObject().AddComponent<CanvasGroup>();
  img->fillAmount = 0;

  // Paused game, real-time tweens: a menu sliding in.
  Time::set_timeScale(0.f);
  Tweens::AnchoredMove(rt, {200, 100}, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
  Tweens::SizeDelta(rt, {300, 20}, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
  Tweens::FillAmount(img, 1.f, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
  Tweens::Fade(group, 0.f, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
  Tweens::Fade(img, 0.25f, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
  // Fifteen frames reach the middle of the half second, so each linear tween is halfway: x from 0
  // to 200 stands at 100, the width from 100 to 300 at 200.
  for (int i = 0; i < 15; ++i) Frame();
  EXPECT_NEAR(rt->anchoredPosition().x, 100.f, 1e-3f);
  EXPECT_NEAR(rt->rect().width, 200.f, 1e-3f);
  EXPECT_NEAR(img->fillAmount, 0.5f, 1e-4f);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
  // Runs past the end, where the values must be exactly the targets.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{200, 100}));
  // The centre is now (1160, 640); half of 300 by 20 taken off gives (1010, 630).
  EXPECT_EQ(rt->ScreenRect(), (Rect{1010, 630, 300, 20}));
  EXPECT_EQ(img->fillAmount, 1.f);
  EXPECT_EQ(group->alpha, 0.f);
  EXPECT_EQ(img->color, (Color{1, 1, 1, 0.25f}));

  Tweens::Color(img, Color::red(), 1.f).SetUpdate(true);
  EXPECT_TRUE(Tweens::IsTweening(img));
  // The colour tween still has most of its second to run, so only the loss of its target can end
  // it.
  DestroyImmediate(&img->gameObject());
  Frame();
  EXPECT_EQ(Tweens::ActiveCount(), 0);

  LogCapture log;
  // A null component must give an inactive tween and an error in the log, not a crash.
  EXPECT_FALSE(Tweens::FillAmount(nullptr, 1.f, 1.f).IsActive());
  EXPECT_TRUE(log.Contains("Tweens::FillAmount needs an image"));
}

}  // namespace
}  // namespace ih
