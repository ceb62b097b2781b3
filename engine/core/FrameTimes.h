#pragma once
// Frame-time statistics over a run of frames (a level, a benchmark case): count, mean, worst and
// percentiles. Adding a frame allocates nothing: the times land in a fixed histogram made once at
// construction, of 10 µs bins up to 100 ms and 1 ms bins on to 2 s (a slow software renderer's frames);
// slower frames share one last bin, and the worst is kept exactly.
#include <cstdint>
#include <vector>

namespace ih {

class FrameTimes {
 public:
  static constexpr double kBinSeconds = 10e-6;
  static constexpr int kFineBins = 10000;  // to 100 ms
  static constexpr double kCoarseBinSeconds = 1e-3;
  static constexpr int kCoarseBins = 1900;  // on to 2 s
  static constexpr int kBins = kFineBins + kCoarseBins + 1;

  FrameTimes();

  // One frame of `seconds` wall time; negative or non-finite times count as 0.
  void Add(double seconds);
  void Reset();

  int64_t frames() const { return frames_; }
  double mean() const { return frames_ ? sum_ / double(frames_) : 0.0; }
  double max() const { return max_; }
  // The time at or under which `fraction` of the frames fall (nearest rank: 0.5 the median, 1 the worst),
  // to the upper edge of its bin (10 µs, past 100 ms 1 ms) and never above the worst frame. 0 without frames.
  double Percentile(double fraction) const;

 private:
  std::vector<uint32_t> bins_;
  int64_t frames_ = 0;
  double sum_ = 0.0;
  double max_ = 0.0;
};

}  // namespace ih
