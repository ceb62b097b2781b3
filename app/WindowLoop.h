#pragma once
// The desktop run loop: a window and the OpenGL renderer around the game's world. Each frame it feeds
// the window's input to Input, keeps the screen size in step with the window, turns minimise/restore
// into application pause, focus changes into application focus and a close into the end of the run,
// ticks the world (which draws through the render system) and shows the picture.
#include <atomic>
#include <cstdint>

#include "app/CommandLine.h"

namespace ih {

class FrameTimeReport;
class World;

// Built with the window front end, --headless not given, and an X11 or Wayland display named.
bool WindowWanted(const CommandLine& cl);

struct WindowRunResult {
  bool opened = false;  // false: no window could be made (the reason is logged); nothing ran
  int exitCode = 0;
  uint64_t frames = 0;
  double seconds = 0;   // game clock the world was ticked with
};

// Runs until the window is closed, the game quits, `stop` is set, or --seconds have been ticked (then
// --screenshot is written). Frames take the real frame time (clamped), paced by the target frame rate or
// vsync; with --speed, or when taking a screenshot, they are steps of 1/60 s at that rate (or as fast as
// possible), so a screenshot shows the same moment every time. Each tick's wall time goes to `report`.
WindowRunResult RunWindowLoop(World& world, const CommandLine& cl, const std::atomic<bool>& stop,
                              FrameTimeReport* report = nullptr);

}  // namespace ih
