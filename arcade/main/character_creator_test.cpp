/*
 * Instantiates a creator the way a scene would and checks what it leaves in the world. The fixture
 * prepares two templates, a figure with a cube model and a creator that refers to that figure, the
 * camera and an animator controller. Instantiating the creator triggers the work, so nearly all
 * checks run without stepping a frame. The tests start from an empty scene, from a scene that
 * already has an object tagged Player, and from a creator with no template. The camera has to
 * exist before the creator is built, because the creator's template takes its pointer.
 */
#include <gtest/gtest.h>

#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/CarryProductSequencer.h"
#include "arcade/main/CharacterCreator.h"
#include "arcade/main/Player.h"
#include "arcade/main/ProductContainer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Instantiate.h"
#include "engine/render/Renderer.h"
#include "game/Lazy.h"

namespace ih {
namespace {

class CharacterCreatorTest : public ArcadeTest {
 protected:
  // The figure's template: a model 2 high standing on the figure's origin.
  GameObject* Hero() {
    GameObject* hero = Template("Hero");
    GameObject* model = GameObject::CreateTemplate("Model");
    model->transform().SetParent(&hero->transform());
    model->transform().set_localPosition({0, 1, 0});
    model->transform().set_localScale({1, 2, 1});
    model->AddComponent<MeshFilter>()->mesh = "Cube";
    model->AddComponent<MeshRenderer>();
    return hero;
  }
  // The creator as a scene places it: the stack, its layout and the Player beside it, the stack first.
  CharacterCreator* Creator(GameObject* hero) {
    GameObject* t = Template("Creator");
    auto* creator = t->AddComponent<CharacterCreator>();
    creator->characterTemplate = hero;
    creator->vCamPlayer = camera_;
    creator->animatorController = Resources::Load<AnimatorController>("anim/Figure");
    t->AddComponent<ProductContainer>()->isPermanent = true;
    t->AddComponent<CarryProductSequencer>()->capactiy = 9;
    t->AddComponent<Player>()->speed = 7;
    // The fields are filled in on the template, so the copy has them when it wakes. The figure
    // already exists when this returns: the tests look it up without stepping a frame.
    return Instantiate(*t)->GetComponent<CharacterCreator>();
  }
  void SetUp() override {
    ArcadeTest::SetUp();
    camera_ = GameObject::Create("PlayerCamera")->AddComponent<VirtualCamera>();
  }
  VirtualCamera* camera_ = nullptr;
};

TEST_F(CharacterCreatorTest, MakesTheFigureFromTheTemplateWithTheComponentsBesideIt) {
  CharacterCreator* creator = Creator(Hero());
  GameObject* player = world().FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(creator->player(), player);
  EXPECT_EQ(player->name(), "Player");
  EXPECT_NE(player->transform().Find("Model"), nullptr) << "made from the template";
  EXPECT_EQ(camera_->follow.get(), &player->transform());

  auto* animator = player->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->controller->name(), "Figure");
  auto* body = player->GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
  auto* capsule = player->GetComponent<CapsuleCollider>();
  ASSERT_NE(capsule, nullptr);
  // The model's y scale of 2 and local y of 1 make it reach from 0 to 2, hence a height of 2 and a
  // centre at y 1.
  EXPECT_NEAR(capsule->height, 2, 1e-4f) << "as tall as the model";
  EXPECT_NEAR(capsule->center.y, 1, 1e-4f);

  auto* figure = player->GetComponent<Player>();
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->speed, 7);
  // Two Player components exist here, one on the hidden creator and one on the figure, so the
  // shared reference could end up on either.
  EXPECT_EQ(Lazy::player.get(), figure) << "the figure, not the model left on the creator";
  auto* stack = player->GetComponent<ProductContainer>();
  ASSERT_NE(stack, nullptr);
  EXPECT_TRUE(stack->isPermanent);
  EXPECT_EQ(stack->capacity(), 9) << "the stack found its layout";
  EXPECT_FALSE(log_->Contains("has no sequencer")) << "all were attached before any woke";
  EXPECT_FALSE(creator->gameObject().activeSelf()) << "the creator hides itself";

  Step();
  stack->Pull(Apple()->Generate(nullptr), nullptr);
  EXPECT_EQ(animator->GetLayerWeight(1), 1) << "the stack's layout tells the figure it carries";
}

TEST_F(CharacterCreatorTest, AScenePlayerGetsWhatItLacksAndNoSecondFigureIsMade) {
  GameObject* placed = GameObject::Create("Hand placed");
  placed->set_tag("Player");
  // 3 differs from the 9 on the creator's layout, so a value copied over this one would show.
  placed->AddComponent<CarryProductSequencer>()->capactiy = 3;
  placed->AddComponent<SphereCollider>();
  Creator(Hero());
  EXPECT_EQ(world().FindGameObjectsWithTag("Player").size(), 1u);
  EXPECT_EQ(placed->name(), "Hand placed");
  EXPECT_EQ(placed->GetComponents<CarryProductSequencer>().size(), 1u);
  EXPECT_EQ(placed->GetComponent<CarryProductSequencer>()->capactiy, 3) << "what it has stays as it is";
  EXPECT_EQ(placed->GetComponent<CapsuleCollider>(), nullptr) << "it has a collider already";
  EXPECT_NE(placed->GetComponent<Player>(), nullptr);
  EXPECT_NE(placed->GetComponent<ProductContainer>(), nullptr);
  EXPECT_NE(placed->GetComponent<Rigidbody>(), nullptr);
}

TEST_F(CharacterCreatorTest, WithoutAFigureOrATemplateItSaysWhy) {
  // No frame is stepped before the log is read, so the message has to appear while the component
  // is being added.
  GameObject::Create("Creator")->AddComponent<CharacterCreator>();
  EXPECT_TRUE(log_->Contains("no Player in the scene and no characterTemplate"));
}

}  // namespace
}  // namespace ih
