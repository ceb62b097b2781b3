/*
 * Mixes the submitted voices into stereo blocks. SetVoices replaces the track table, carrying over
 * play state by id; Render advances each track's cursor and ramps its gains, and RenderS16 runs it
 * in chunks and converts the result.
 */
#include "engine/audio/VoiceMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace ih {

void VoiceMixer::SetVoices(std::span<const VoiceState> voices) {
  int n = 0;
  for (const VoiceState& v : voices) {
    if (n == kMaxTracks) break;
    if (!v.clip || v.clip->samples().empty()) continue;
    Track t;
    t.v = v;
    // A new id starts at its target gains, so its attack is not faded in.
    t.lastLeft = v.left;
    t.lastRight = v.right;
    for (int i = 0; i < count_; ++i) {
      if (tracks_[i].v.id == v.id) {
        t.cursor = tracks_[i].cursor;
        t.lastLeft = tracks_[i].lastLeft;
        t.lastRight = tracks_[i].lastRight;
        t.done = tracks_[i].done;
        break;
      }
    }
    // Built in the spare table because tracks_ is still searched for the old cursors.
    spare_[n++] = t;
  }
  std::swap(tracks_, spare_);
  count_ = n;
}

void VoiceMixer::Render(std::span<float> out, int frames) {
  frames = std::min(frames, static_cast<int>(out.size() / 2));
  std::fill(out.begin(), out.begin() + 2 * frames, 0.f);
  if (frames <= 0) return;
  const float invFrames = 1.f / static_cast<float>(frames);
  for (int k = 0; k < count_; ++k) {
    Track& t = tracks_[k];
    if (t.done) continue;
    const std::span<const int16_t> s = t.v.clip->samples();
    const double len = static_cast<double>(s.size());
    // Source samples per output frame: pitch 1 at 11,025 Hz into 22,050 Hz gives 0.5.
    const double step = t.v.pitch * t.v.clip->sampleRate() / static_cast<double>(outputRate_);
    const float dl = (t.v.left - t.lastLeft) * invFrames, dr = (t.v.right - t.lastRight) * invFrames;
    float gl = t.lastLeft, gr = t.lastRight;
    double c = t.cursor;
    for (int i = 0; i < frames; ++i) {
      if (c >= len) {
        if (!t.v.loop) {
          t.done = true;
          break;
        }
        // fmod rather than one subtraction, since a large step over a short clip can pass its end
        // more than once.
        c = std::fmod(c, len);
      }
      const size_t i0 = static_cast<size_t>(c);
      size_t i1 = i0 + 1;
      // A loop reads across its seam into its first sample, so a seamless file stays seamless.
      if (i1 >= s.size()) i1 = t.v.loop ? 0 : i0;
      const float frac = static_cast<float>(c - static_cast<double>(i0));
      const float x = (static_cast<float>(s[i0]) + (static_cast<float>(s[i1]) - static_cast<float>(s[i0])) * frac) *
                      (1.f / 32768.f);
      gl += dl;
      gr += dr;
      out[2 * i] += x * gl;
      out[2 * i + 1] += x * gr;
      c += step;
    }
    t.cursor = c;
    // Stored as the exact target, so rounding in the ramp does not build up from block to block.
    t.lastLeft = t.v.left;
    t.lastRight = t.v.right;
  }
}

void VoiceMixer::RenderS16(std::span<int16_t> out, int frames) {
  frames = std::min(frames, static_cast<int>(out.size() / 2));
  const int chunk = static_cast<int>(block_.size() / 2);
  for (int done = 0; done < frames; done += chunk) {
    const int n = std::min(chunk, frames - done);
    // Each chunk is a block of its own to Render, so a gain change is complete after the first
    // one.
    Render(block_, n);
    for (int i = 0; i < 2 * n; ++i)
      out[2 * static_cast<size_t>(done) + i] = static_cast<int16_t>(std::lround(std::clamp(block_[i], -1.f, 1.f) * 32767.f));
  }
}

}  // namespace ih
