/*
 * Turns each frame time into a bin index and keeps count, sum and maximum in step with the bins.
 * Percentiles come from walking the bins upward until enough frames are passed.
 */
#include "engine/core/FrameTimes.h"

#include <algorithm>
#include <cmath>

namespace ih {

namespace {

constexpr double kFineEnd = FrameTimes::kFineBins * FrameTimes::kBinSeconds;

size_t BinOf(double seconds) {
  // The min keeps a time just under the limit in the last fine bin if the division rounds up.
  if (seconds < kFineEnd) return std::min(size_t(seconds / FrameTimes::kBinSeconds), size_t(FrameTimes::kFineBins - 1));
  const double coarse = (seconds - kFineEnd) / FrameTimes::kCoarseBinSeconds;
  // Tested before the cast, since converting an oversized double to size_t is undefined. 0.2505 s
  // gives 150.5, so bin 10150.
  if (coarse >= double(FrameTimes::kCoarseBins)) return size_t(FrameTimes::kBins - 1);
  return size_t(FrameTimes::kFineBins) + size_t(coarse);
}

double UpperEdge(int bin) {
  if (bin < FrameTimes::kFineBins) return double(bin + 1) * FrameTimes::kBinSeconds;
  return kFineEnd + double(bin - FrameTimes::kFineBins + 1) * FrameTimes::kCoarseBinSeconds;
}

}  // namespace

FrameTimes::FrameTimes() : bins_(kBins, 0) {}

void FrameTimes::Add(double seconds) {
  // Written as a negated test so NaN is caught too.
  if (!(seconds > 0.0) || !std::isfinite(seconds)) seconds = 0.0;
  ++bins_[BinOf(seconds)];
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
  // Rank is at least 1, otherwise fraction 0 would stop at an empty first bin.
  int64_t seen = 0;
  for (int i = 0; i < kBins - 1; ++i) {
    seen += bins_[size_t(i)];
    if (seen >= rank) return std::min(max_, UpperEdge(i));
  }
  return max_;  // the open-ended last bin: only the worst frame is known there
}

}  // namespace ih
