#pragma once
// The game's drawing surface as the UI sees it. The size itself lives with the device (the front end
// keeps it current); this is the face game code and canvases use.
namespace ih {

class Screen {
 public:
  static int width();
  static int height();
  static bool fullScreen() { return fullScreen_; }
  static float dpi();
  // Non-positive sizes are refused with a warning; the front end applies the window mode.
  static void SetResolution(int width, int height, bool fullScreen);

 private:
  static inline bool fullScreen_ = false;
};

}  // namespace ih
