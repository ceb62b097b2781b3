/*
 * Runs once, in Awake: it finds or spawns the tagged player, fills in whichever of animator, body
 * and collider the figure lacks, copies over the components placed beside the creator, then
 * switches the creator's object off. The animator, body and collider steps each look at what the
 * figure already has, so one dressed by hand in the scene keeps its own parts. Those three come
 * before the copying, so copied components find them in place when they wake.
 */
#include "arcade/main/CharacterCreator.h"

#include <algorithm>
#include <typeindex>
#include <vector>

#include "arcade/base/BehaviourExtensions.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"

namespace ih {

IH_COMPONENT(CharacterCreator, Behaviour) {
  t.Field("characterTemplate", &CharacterCreator::characterTemplate);
  t.Field("vCamPlayer", &CharacterCreator::vCamPlayer);
  t.Field("animatorController", &CharacterCreator::animatorController);
}

void CharacterCreator::Awake() {
  GameObject* player = World::Current().FindWithTag("Player");
  if (!player) {
    if (!characterTemplate) {
      // With neither a tagged object nor a template the method ends here: player() stays null and
      // the creator's own object stays active.
      Log::Error(Str("CharacterCreator on '", gameObject().name(), "': no Player in the scene and no characterTemplate"));
      return;
    }
    player = BehaviourExtensions::OrvoInstantiate(this, characterTemplate, static_cast<Transform*>(nullptr));
    player->set_tag("Player");
    player->set_name("Player");
  }
  player_ = player;
  if (vCamPlayer) vCamPlayer->follow = &player->transform();

  Animator* animator = player->GetComponent<Animator>();
  if (!animator) animator = BehaviourExtensions::OrvoAddComponent<Animator>(*player);
  if (animatorController) animator->controller = animatorController;
  // Applies to an animator the figure brought along as well: clips must not move the figure by
  // their root motion.
  animator->applyRootMotion = false;

  if (!player->GetComponent<Rigidbody>()) {
    auto* body = BehaviourExtensions::OrvoAddComponent<Rigidbody>(*player);
    // Locking all rotation and the height keeps collisions from tipping the figure over or lifting
    // it.
    body->constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY;
  }
  if (!player->GetComponent<Collider>()) {
    // As tall as the model stands above the figure's feet.
    float top = 0;
    const float feet = player->transform().position().y;
    // With feet at y = 1 and the highest renderer reaching y = 2.8, top is 1.8. The capsule is
    // then 1.8 high with its centre at 0.9, so it starts at the feet.
    for (Renderer* r : player->GetComponentsInChildren<Renderer>(true)) top = std::max(top, r->bounds().max().y - feet);
    auto* capsule = BehaviourExtensions::OrvoAddComponent<CapsuleCollider>(*player);
    capsule->height = top;
    capsule->center = {0, top / 2, 0};
  }

  // Every component beside the creator that the figure lacks goes over with its public settings. All are
  // attached before any wakes, so they find each other (a stack its layout) as they would in a template.
  std::vector<Component*> added;
  for (Component* model : gameObject().components()) {
    if (model == this || model == &transform()) continue;
    const TypeInfo* type = TypeOfObject(model);
    // Types are compared exactly, so a component of a derived or sibling class on the figure does
    // not count as this one and the copy is still made.
    const std::type_index exact = typeid(*model);
    const bool lacking = std::none_of(player->components().begin(), player->components().end(),
                                      [&](Component* c) { return std::type_index(typeid(*c)) == exact; });
    if (!lacking) continue;
    if (!type || !type->create) {
      Log::Warning(Str("CharacterCreator: '", type ? type->name : "a component", "' cannot be made; left out"));
      continue;
    }
    auto* copy = static_cast<Component*>(type->CreateObject());
    // Non-public fields are skipped and keep the values a new object starts with, so run-time
    // state does not travel with the settings.
    for (const FieldInfo* f : type->AllFields())
      if (f->isPublic) f->ops->copy(f->address(static_cast<Object*>(const_cast<Component*>(model))),
                                    f->address(static_cast<Object*>(copy)), nullptr);
    player->AttachComponent(copy, false);
    added.push_back(copy);
  }
  if (!added.empty()) World::Current().WakeTree(*player);
  gameObject().SetActive(false);
}

}  // namespace ih
