#include "ui/SavingNotice.h"

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(SavingNotice, Behaviour) {
  t.Field("panel", &SavingNotice::panel);
  t.Field("message", &SavingNotice::message);
}

void SavingNotice::Awake() {
  if (Instance && Instance.get() != this) {
    Destroy(&gameObject());
    return;
  }
  Instance = this;
  GameObject* root = &gameObject();
  while (root->transform().parent()) root = &root->transform().parent()->gameObject();
  DontDestroyOnLoad(root);
  Refresh();
}

void SavingNotice::Start() { Refresh(); }

// Every frame, paused or not: a commit may fail or land in any frame, and the pause menu is a place
// a player looks at for long.
void SavingNotice::Update() { Refresh(); }

void SavingNotice::Refresh() {
  if (Instance.get() != this) return;
  const std::string& problem = Prefs::savingProblem();
  const bool show = !problem.empty();
  // Copied only when it changes: the frame's check is one string compare.
  if (show && message && message->text() != problem) message->set_text(problem);
  if (panel && panel->activeSelf() != show) panel->SetActive(show);
}

}  // namespace ih
