#pragma once
// Frame-time statistics over a run of frames (a level, a benchmark case): count, mean, worst and
// percentiles. Adding a frame allocates nothing: the times land in a fixed histogram of 10 µs bins up
// to 100 ms, made once at construction; slower frames share the last bin, and the worst is kept exactly.
#include <cstdint>
#include <vector>

namespace ih {

class FrameTimes {
 public:
  static constexpr double kBinSeconds = 10e-6;
  static constexpr int kBins = 10000;  // 100 ms

  FrameTimes();

  // One frame of `seconds` wall time; negative or non-finite times count as 0.
  void Add(double seconds);
  void Reset();

  int64_t frames() const { return frames_; }
  double mean() const { return frames_ ? sum_ / double(frames_) : 0.0; }
  double max() const { return max_; }
  // The time at or under which `fraction` of the frames fall (nearest rank: 0.5 the median, 1 the worst),
  // to the upper edge of its 10 µs bin and never above the worst frame. 0 without frames.
  double Percentile(double fraction) const;

 private:
  std::vector<uint32_t> bins_;
  int64_t frames_ = 0;
  double sum_ = 0.0;
  double max_ = 0.0;
};

}  // namespace ih
