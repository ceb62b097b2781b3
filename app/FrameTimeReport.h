#pragma once
// The opt-in frame-time report (--frame-times, or IRONHOLD_FRAME_TIMES set to anything but "" or "0"):
// the wall time of every World::Tick, without the sleep or the wait for the display after it, summed up
// per scene. When a scene is replaced, and for the last one at exit, one line goes out:
//   frame times: Level (level 3): 1800 frames, mean 1.23 ms, p50 1.10 ms, p95 2.00 ms, p99 3.10 ms,
//   max 7.80 ms; start: worst 27.10 ms at frame 2 of the first 60
// The frame that loads a scene is that scene's first, so a level's start is its own. A frame allocates
// nothing: the times go into a histogram made once.
#include <functional>
#include <string>

#include "engine/core/FrameTimes.h"

namespace ih {

class FrameTimeReport {
 public:
  static constexpr int kStartFrames = 60;
  using Sink = std::function<void(const std::string&)>;

  explicit FrameTimeReport(Sink sink) : sink_(std::move(sink)) {}

  // A scene was loaded (during a frame, or before the first); the frame under way is its first.
  void SceneLoaded(const std::string& name);
  void Frame(double seconds);
  // The current scene's line, if it had frames; a second call says nothing more.
  void Finish();
  std::string Line() const;

 private:
  Sink sink_;
  FrameTimes times_;
  std::string scene_, next_;
  bool pending_ = false;
  double startWorst_ = 0.0;
  int startWorstFrame_ = 0;
};

// True when the environment asks for the report (IRONHOLD_FRAME_TIMES).
bool FrameTimesWanted();

}  // namespace ih
