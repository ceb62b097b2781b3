#pragma once
// Turns SDL events into the engine's InputEvents: pointer ids for mouse and fingers, positions in drawable
// pixels from the bottom edge, keys mapped to KeyCode. Kept apart from Window so it is testable without a
// display.
#include <vector>

#include "engine/ui/InputEvent.h"

typedef union SDL_Event SDL_Event;

namespace ih {

KeyCode KeyCodeFromSdl(int sdlKeycode);

class InputTranslator {
 public:
  // Window size in SDL's units and the drawable size in pixels (they differ on high-DPI displays).
  void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  // The current drawable size is known to the engine already, so only a change is reported.
  void AcknowledgeSize() {
    reportedW_ = drawW_;
    reportedH_ = drawH_;
  }
  // Appends what `e` means to `out` (possibly nothing).
  void Translate(const SDL_Event& e, std::vector<InputEvent>& out);

  bool minimized() const { return minimized_; }
  int drawableWidth() const { return drawW_; }
  int drawableHeight() const { return drawH_; }

 private:
  Vector2 FromWindow(float x, float y) const;
  Vector2 FromNormalized(float x, float y) const;
  int PointerForFinger(long long finger, bool allocate);

  int winW_ = 1, winH_ = 1, drawW_ = 1, drawH_ = 1;
  int reportedW_ = -1, reportedH_ = -1;
  bool minimized_ = false;
  bool mouseDown_ = false;
  // Finger id per pointer slot (slot i is pointer i + 1); -1 when free. Small and fixed: touch screens
  // report at most ten or so.
  static constexpr int kMaxFingers = 16;
  long long fingers_[kMaxFingers] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace ih
