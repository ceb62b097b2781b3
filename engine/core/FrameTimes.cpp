#include "engine/core/FrameTimes.h"

#include <algorithm>
#include <cmath>

namespace ih {

FrameTimes::FrameTimes() : bins_(kBins, 0) {}

void FrameTimes::Add(double seconds) {
  if (!(seconds > 0.0) || !std::isfinite(seconds)) seconds = 0.0;
  const double bin = seconds / kBinSeconds;
  ++bins_[bin >= double(kBins - 1) ? size_t(kBins - 1) : size_t(bin)];
  ++frames_;
  sum_ += seconds;
  max_ = std::max(max_, seconds);
}

void FrameTimes::Reset() {
  std::fill(bins_.begin(), bins_.end(), 0u);
  frames_ = 0;
  sum_ = 0.0;
  max_ = 0.0;
}

double FrameTimes::Percentile(double fraction) const {
  if (frames_ == 0) return 0.0;
  fraction = std::clamp(fraction, 0.0, 1.0);
  // The small slack keeps 0.99 x 100 at rank 99 whatever the rounding of the product.
  const int64_t rank = std::max<int64_t>(1, int64_t(std::ceil(fraction * double(frames_) - 1e-9)));
  int64_t seen = 0;
  for (int i = 0; i < kBins - 1; ++i) {
    seen += bins_[size_t(i)];
    if (seen >= rank) return std::min(max_, double(i + 1) * kBinSeconds);
  }
  return max_;  // the open-ended last bin: only the worst frame is known there
}

}  // namespace ih
