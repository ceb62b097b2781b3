/*
 * Splits the run's tick times by scene: a load only leaves a name behind, and the next time to
 * come in closes the old scene's line before being counted for the new one.
 */
#include "app/FrameTimeReport.h"

#include <cstdio>
#include <cstdlib>

namespace ih {

namespace {

std::string Ms(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f ms", seconds * 1e3);
  return buf;
}

}  // namespace

void FrameTimeReport::SceneLoaded(const std::string& name) {
  // Two loads within one frame leave only the later name.
  next_ = name;
  pending_ = true;
}

void FrameTimeReport::Frame(double seconds) {
  if (pending_) {
    Finish();
    scene_ = next_;
    pending_ = false;
  }
  times_.Add(seconds);
  // This frame is already added, so numbering starts at 1 and frame 60 still counts; a tie keeps
  // the earlier frame.
  if (times_.frames() <= kStartFrames && seconds > startWorst_) {
    startWorst_ = seconds;
    startWorstFrame_ = int(times_.frames());
  }
}

void FrameTimeReport::Finish() {
  // Without frames there is no line, so a load before the first frame passes silently.
  if (times_.frames() > 0 && sink_) sink_(Line());
  times_.Reset();
  startWorst_ = 0.0;
  startWorstFrame_ = 0;
}

std::string FrameTimeReport::Line() const {
  const int64_t n = times_.frames();
  return "frame times: " + (scene_.empty() ? std::string("(no scene)") : scene_) + ": " + std::to_string(n) +
         " frames, mean " + Ms(times_.mean()) + ", p50 " + Ms(times_.Percentile(0.5)) + ", p95 " +
         Ms(times_.Percentile(0.95)) + ", p99 " + Ms(times_.Percentile(0.99)) + ", max " + Ms(times_.max()) +
         "; start: worst " + Ms(startWorst_) + " at frame " + std::to_string(startWorstFrame_) + " of the first " +
         std::to_string(n < kStartFrames ? n : kStartFrames);
}

bool FrameTimesWanted() {
  const char* v = std::getenv("IRONHOLD_FRAME_TIMES");
  return v && *v && std::string(v) != "0";
}

}  // namespace ih
