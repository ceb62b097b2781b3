/*
 * Runs the driving lesson as one coroutine started with the scene: drive through the way points,
 * do it again in reverse, burn the turbo, then offer the play button. Each stage first awaits a
 * banner message and then the player's action, so the stages cannot overlap. The stick and buttons
 * start hidden and are shown when their stage needs them. The skip handler leaves for the main
 * menu instead.
 */
#include "game/Tutorial.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/Lazy.h"
#include "game/TutorialWayPoint.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleArrow.h"

namespace ih {

IH_COMPONENT(Tutorial, Behaviour) {
  t.Field("letsPlayButton", &Tutorial::letsPlayButton);
  t.Field("infoText", &Tutorial::infoText);
  t.Field("movementWayPoints", &Tutorial::movementWayPoints);
  t.Method("OnSkipTutorialClick", &Tutorial::OnSkipTutorialClick);
}

void Tutorial::Start() { StartCoroutine(TutorialCR()); }

void Tutorial::OnSkipTutorialClick() { SceneManager::LoadScene(kMainMenuScene); }

// Looks the car up on each call, since the player vehicle can be cleared during play. Null takes
// the target away between stages.
void Tutorial::PointArrowAt(Transform* target) {
  Vehicle* car = Lazy::playerVehicle.get();
  if (car && car->vehicleArrow) car->vehicleArrow->SetTarget(target);
}

Routine Tutorial::TutorialCR() {
  if (letsPlayButton) letsPlayButton->SetActive(false);
  if (infoText) infoText->set_text("");
  for (const Ref<TutorialWayPoint>& w : movementWayPoints)
    if (w) w->gameObject().SetActive(false);
  // Gives the game manager its first frame before the vehicle is looked for.
  co_await Wait::EndOfFrame();

  // The game manager makes the car on its first frame; a scene without one has nothing to teach.
  if (!Lazy::playerVehicle) {
    Log::Error("Tutorial: there is no player vehicle to teach with");
    co_return;
  }
  stick_ = Lazy::playerVehicle->joystick;
  GameObject* buttons = stick_ ? stick_->buttons.get() : nullptr;
  if (buttons) {
    // Only the first, the turbo button, is wanted later on.
    Transform& group = buttons->transform();
    // These children are switched off one by one, so they stay hidden when the whole group is
    // shown again for the turbo stage.
    for (int i = 1; i < group.childCount(); ++i) group.GetChild(i)->gameObject().SetActive(false);
  }
  if (stick_) stick_->gameObject().SetActive(false);
  if (buttons) buttons->SetActive(false);
  co_await ShowInfoCR(kMoveMessage);

  co_await DriveThroughWayPointsCR();
  PointArrowAt(nullptr);
  co_await ShowInfoCR(kReverseMessage);

  // The second lap uses the same way points, so the flag is set after the first lap has finished
  // with them.
  for (const Ref<TutorialWayPoint>& w : movementWayPoints)
    if (w) w->useReverseGear = true;
  co_await DriveThroughWayPointsCR();
  PointArrowAt(nullptr);
  co_await ShowInfoCR(kTurboMessage);

  // The group is read through stick_ again, as the raw pointer taken earlier may not have outlived
  // the waits.
  if (stick_ && stick_->buttons) stick_->buttons->SetActive(true);
  co_await Wait::EndOfFrame();
  co_await Wait::Until([] { return Input::GetMouseButton(0); });
  // Pressing alone is not enough: the lesson goes on once turbo power has dropped below the limit.
  co_await Wait::Until([] { return Lazy::playerVehicle && Lazy::playerVehicle->TurboPower() < kTurboSpentBelow; });

  co_await ShowInfoCR(kDoneMessage);
  if (letsPlayButton) {
    letsPlayButton->SetActive(true);
    Transform& button = letsPlayButton->transform();
    button.set_localScale(Vector3::zero());
    Tweens::Scale(button, Vector3::one(), kLetsPlaySeconds).SetEase(Ease::OutBack);
  }
}

// Shows one way point at a time, in list order, and points the arrow at it. A way point counts as
// passed when its object is inactive, which is why TutorialCR hides them all at first and this
// loop activates each in turn.
Routine Tutorial::DriveThroughWayPointsCR() {
  if (stick_) stick_->gameObject().SetActive(true);
  for (const Ref<TutorialWayPoint>& w : movementWayPoints) {
    if (!w) continue;
    w->gameObject().SetActive(true);
    PointArrowAt(&w->transform());
    co_await Wait::EndOfFrame();
    // The predicate reads a member: a Ref captured by a lambda inside the co_await expression came out
    // released twice under g++ 12 (heap corruption when the scene went).
    current_ = w;
    // An empty reference also ends the wait, so a way point that has gone does not hold up the
    // lap.
    co_await Wait::Until([this] { return !current_ || !current_->gameObject().activeSelf(); });
  }
  current_ = nullptr;
}

// The message is taken by value so that the coroutine owns it across its waits. Without a banner
// it returns after logging, and the lesson carries on.
Routine Tutorial::ShowInfoCR(std::string message) {
  Log::Info(Str("tutorial: ", message));
  RectTransform* banner = infoText ? infoText->rectTransform() : nullptr;
  if (!banner) co_return;
  // The closing move below is not awaited, so one left from the previous message could still be
  // running and would fight the new one.
  Tweens::Kill(banner);
  co_await Tweens::AnchoredMove(banner, {banner->anchoredPosition().x, kBannerOffY}, kBannerMoveSeconds);

  // The old text has left the screen by now; the new one is set at zero scale and grows from the
  // centre position.
  banner->set_anchoredPosition({0.f, 0.f});
  banner->set_localScale(Vector3::zero());
  infoText->set_text(std::move(message));
  Tweens::Scale(banner, Vector3::one() * kBannerBigScale, kBannerScaleSeconds).SetEase(Ease::OutBack);
  // The hold starts together with the growth, so it includes the time the banner takes to scale
  // up.
  co_await Wait::Seconds(kBannerHoldSeconds);

  // Moving and shrinking run side by side; the coroutine ends with the shrinking.
  Tweens::AnchoredMove(banner, {0.f, kBannerRestY}, kBannerMoveSeconds);
  co_await Tweens::Scale(banner, Vector3::one(), kBannerScaleSeconds).SetEase(Ease::InBack);
}

}  // namespace ih
