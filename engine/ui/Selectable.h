#pragma once
// Base of the UI controls: an interactable flag and a colour tint of the target graphic that follows the
// control's state (normal, highlighted under the mouse, pressed, disabled). A control under a canvas group
// that is not interactable is disabled too.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/PointerEvents.h"

namespace ih {

class Graphic;

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

  // Tinted by the transition; defaults to a graphic on the same object.
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::white();
  Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.f};
  Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.f};
  Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
  float fadeDuration = 0.1f;  // real seconds, so paused menus fade too

  bool interactable() const { return interactable_; }
  void set_interactable(bool v);
  // The flag, every canvas group above allowing interaction, and active and enabled.
  bool IsInteractable() const;
  bool IsPressed() const { return pointerDown_ && pointerInside_ && IsInteractable(); }
  SelectionState currentSelectionState() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;

 protected:
  // Tints the target graphic for the state, over fadeDuration unless instant.
  virtual void DoStateTransition(SelectionState state, bool instant);

 private:
  friend struct UiAccess;
  void Refresh(bool instant);

  bool interactable_ = true;
  bool pointerDown_ = false;
  bool pointerInside_ = false;
  SelectionState shown_ = SelectionState::Normal;
  bool shownValid_ = false;
  Color fadeFrom_ = Color::white(), fadeTo_ = Color::white();
  float fadeLeft_ = 0, fadeTotal_ = 0;
};

}  // namespace ih
