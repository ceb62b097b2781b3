// Standing on a pad and paying, with labels turning to the camera and idle piles about, allocates nothing
// once warm.
#include <gtest/gtest.h>

#include "arcade/base/ProductContainerBase.h"
#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/BuildSitePad.h"
#include "arcade/main/Building.h"
#include "arcade/main/Constructor.h"
#include "arcade/main/ConstructorProductInteractor.h"
#include "arcade/main/CarryProductSequencer.h"
#include "arcade/main/ProductContainer.h"
#include "arcade/main/MoneyInteractorAlternativeAnimated.h"
#include "arcade/main/MoneyStackerGeneric.h"
#include "arcade/main/MoneyStackerPerformance.h"
#include "arcade/main/Player.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/testing/AllocCounter.h"
#include "engine/device/Haptics.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "ui/Billboard.h"
#include "ui/StackLayout.h"

namespace ih {
namespace {

class MoneyAllocTest : public ArcadeTest {
 protected:
  // The player steps onto `pad` and stays: after 3 s of paying to warm up, 3 s more allocate nothing, and
  // the pad was paid all along.
  void ExpectStandingThereAllocatesNothing(BuildSitePad& pad, Collider& feet) {
    Step();
    pad.OnTriggerEnter(feet);
    StepSeconds(3.f);
    const int before = pad.requiredMoney();
    testing::AllocationScope scope;
    StepSeconds(3.f);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_LT(pad.requiredMoney(), before) << "it paid all along";
  }
};

TEST_F(MoneyAllocTest, PayingAPadAllocatesNothingOnceWarm) {
  auto* camGo = GameObject::Create("Main Camera");
  camGo->set_tag("MainCamera");
  camGo->AddComponent<Camera>();
  camGo->transform().set_eulerAngles({50, 0, 0});

  GameObject* town = GameObject::Create("Town");
  town->AddComponent<Building>();
  GameObject* site = GameObject::Create("Bakery", &town->transform());
  site->AddComponent<Constructor>()->available = true;
  GameObject* padGo = GameObject::Create("Pad", &site->transform());
  auto* pad = padGo->AddComponent<MoneyInteractorAlternativeAnimated>();
  pad->isPermanent = true;
  pad->moneyAmount = 1'000'000;
  pad->tickDuration = 0.1f;
  RectTransform* label = RectTransform::Create("Label", &padGo->transform());
  label->gameObject().AddComponent<Billboard>();
  label->gameObject().AddComponent<StackLayout>()->vertical = false;
  pad->moneyText = RectTransform::Create("Price", label)->gameObject().AddComponent<Text>();
  pad->fillImage = RectTransform::Create("Fill", label)->gameObject().AddComponent<Image>();

  GameObject* blocks = GameObject::Create("Blocks", &town->transform());
  blocks->AddComponent<MoneyStackerPerformance>()->isPermanent = true;
  GameObject* grid = GameObject::Create("Grid", &town->transform());
  grid->AddComponent<MoneyStackerGeneric>();

  GameObject* who = GameObject::Create("Player");
  who->set_tag("Player");
  Collider* feet = who->AddComponent<BoxCollider>();
  auto* stick = who->AddComponent<JoystickBase>();
  who->AddComponent<Player>()->joystick = stick;

  CurrentGame::set_money(1'000'000);
  // The desktop logs every haptic pulse (a line per payment here); with vibration off nothing is played.
  Haptics::SetEnabled(false);
  ExpectStandingThereAllocatesNothing(*pad, *feet);
}

// The product pad looks at the carried stack every product tick and redraws its rows every frame: with
// nothing the pad wants in the stack, standing there paying its money allocates nothing once warm.
TEST_F(MoneyAllocTest, PayingAProductPadAllocatesNothingOnceWarm) {
  GameObject* town = GameObject::Create("Town");
  town->AddComponent<Building>();
  GameObject* site = GameObject::Create("Market", &town->transform());
  site->AddComponent<Constructor>()->available = true;
  auto* pad = GameObject::Create("Pad", &site->transform())->AddComponent<ConstructorProductInteractor>();
  pad->isPermanent = true;
  pad->moneyAmount = 1'000'000;
  pad->productTickDuration = 0.1f;
  RequirementItem apples;
  apples.productDefinition = Apple();
  apples.amount = 4;
  pad->requirements.items = {apples};
  pad->uiContents = &RectTransform::Create("Rows", &pad->transform())->transform();
  GameObject* row = Template("Row");
  row->ReplaceTransform<RectTransform>();
  GameObject* amount = GameObject::CreateTemplate("Amount");
  amount->ReplaceTransform<RectTransform>();
  amount->transform().SetParent(&row->transform());
  auto* rowUi = row->AddComponent<ConstructorItemUI>();
  rowUi->amountText = amount->AddComponent<Text>();
  pad->constructorItemUITemplate = rowUi;

  GameObject* who = GameObject::Create("Player");
  who->set_tag("Player");
  Collider* feet = who->AddComponent<BoxCollider>();
  who->AddComponent<CarryProductSequencer>();
  auto* stack = who->AddComponent<ProductContainer>();
  stack->Pull(Bread()->Generate(nullptr), nullptr);  // carried, but not what the pad wants
  auto* stick = who->AddComponent<JoystickBase>();
  who->AddComponent<Player>()->joystick = stick;

  CurrentGame::set_money(1'000'000);
  ExpectStandingThereAllocatesNothing(*pad, *feet);
  EXPECT_EQ(pad->requirements.items[0].amount, 4) << "the bread stays with the player";
}

}  // namespace
}  // namespace ih
