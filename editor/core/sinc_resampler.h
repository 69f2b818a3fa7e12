// The windowed-sinc polyphase filter behind the sound conversion: for an
// output sample at input time idx + phase / phases, taps[phase] weighs the
// input samples idx - half + 1 ... idx - half + taps (zero outside the
// sound). Low-pass at 0.46 of the lower of the two sample rates, Kaiser
// window (beta 8, about 80 dB stop band), every phase normalised to unit
// gain at 0 Hz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SincFilter {
  uint32_t up = 1;      // output rate / gcd
  uint32_t down = 1;    // input rate / gcd
  uint32_t phases = 1;  // up, or 4096 when up is larger (nearest phase)
  int32_t half = 0;     // half width in input samples
  int32_t taps = 0;     // taps per phase, a multiple of 4
  std::vector<float> coef;  // phases x taps

  const float* Phase(uint32_t p) const { return coef.data() + static_cast<size_t>(p) * taps; }
};

SincFilter SincFilterMake(uint32_t inRate, uint32_t outRate);

// Input index and phase of output sample n.
inline void SincPosition(const SincFilter& f, uint64_t n, int64_t* idx, uint32_t* phase) {
  const uint64_t t = n * f.down;
  uint64_t i = t / f.up;
  const uint64_t frac = t % f.up;
  uint64_t p = (frac * f.phases + f.up / 2) / f.up;
  if (p == f.phases) {
    ++i;
    p = 0;
  }
  *idx = static_cast<int64_t>(i);
  *phase = static_cast<uint32_t>(p);
}

// Sum of x[j] * c[j] over `taps` (a multiple of 4), accumulated in four
// lanes j mod 4 that are added as (lane0 + lane2) + (lane1 + lane3).
float SincDot(const float* x, const float* c, int32_t taps);
