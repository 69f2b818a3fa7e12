/*
 * Turns floating frame rates into ratios of whole numbers and converts between output frames,
 * source positions and 44,100 Hz sample indices. FrameRateOf finds the ratio by continued
 * fractions; ExactFrameRate and ProjectFrameRate choose its tolerance, and ElementFrameRate falls
 * back to the project's ratio. The video conversions multiply in 128-bit integers and floor once,
 * so each result depends on the frame number alone. The audio conversions work in double.
 */
#include "editor/core/frame_clock.h"

#include <cmath>

#include "editor/core/document.h"

namespace {

using Wide = __int128;

constexpr int64_t kSoundRate = 44100;
// Terms beyond this are not a rate a file writes.
constexpr int64_t kTermMax = int64_t{1} << 31;

// Floors toward minus infinity: -7/2 gives -4, where C++ division gives -3.
int64_t FloorDiv(Wide a, Wide b) {
  Wide q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int64_t>(q);
}

}  // namespace

FrameRate FrameRateOf(double fps, double tolerance) {
  FrameRate r;
  // Zero, negative, NaN or infinite input returns the struct default, 30/1.
  if (!(fps > 0) || !std::isfinite(fps)) return r;
  // Continued fraction: the convergents are the best ratios for their size.
  int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  // The starting pair p1/q1 = 1/0 makes the first convergent a/1.
  double x = fps;
  for (int i = 0; i < 40; ++i) {
    const double a = std::floor(x);
    // Stops before a term or convergent passes 2^31 and keeps the last convergent within bound;
    // the 40-term cap ends the loop as well.
    if (a > static_cast<double>(kTermMax)) break;
    const int64_t ai = static_cast<int64_t>(a);
    const int64_t p2 = ai * p1 + p0, q2 = ai * q1 + q0;
    if (p2 > kTermMax || q2 > kTermMax) break;
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    // For 12.5, the first convergent 12/1 is off by 4 percent; the next term, 2, gives 25/2, which
    // is exact.
    if (std::fabs(static_cast<double>(p1) / static_cast<double>(q1) - fps) <= tolerance * fps) break;
    const double f = x - a;
    // An exact fraction leaves no remainder and ends the expansion.
    if (f <= 0) break;
    x = 1.0 / f;
  }
  if (p1 <= 0 || q1 <= 0) return r;
  r.num = p1;
  r.den = q1;
  return r;
}

FrameRate ExactFrameRate(double fps) {
  const FrameRate exact = FrameRateOf(fps, 1e-12);
  // A denominator of at most 100000 at a tolerance of 1e-12 is taken as exact. Anything larger
  // points to a rate that was a float.
  if (exact.den <= 100000) return exact;
  // A float: the NTSC-like rates first (N x 1000 / 1001), whose float a
  // ratio of smaller terms can come closer to.
  const float f = static_cast<float>(fps);
  // A float 29.97 equals float(30000/1001), so n 30 returns 30000/1001. The loop covers up to
  // 240000/1001.
  for (int64_t n = 1; n <= 240; ++n)
    if (static_cast<float>(static_cast<double>(n * 1000) / 1001.0) == f) return FrameRate{n * 1000, 1001};
  return FrameRateOf(fps, 1e-7);
}

FrameRate ProjectFrameRate(bool smoothing) {
  if (smoothing) return FrameRate{60, 1};
  for (int32_t e = 0; e < kElMax; ++e)
    if (glElFps[e] > 0 && static_cast<float>(glElFps[e]) == glMaxFps) return ExactFrameRate(glElFps[e]);
  // The float carries 24 bits: a ratio within its precision.
  return FrameRateOf(static_cast<double>(glMaxFps), 1e-7);
}

FrameRate ElementFrameRate(int32_t e, const FrameRate& project) {
  if (e < 0 || e >= kElMax || !(glElFps[e] > 0)) return project;
  // A picture takes the project's rate at its load, kept as a float.
  if (static_cast<float>(glElFps[e]) == static_cast<float>(project.Fps())) return project;
  return ExactFrameRate(glElFps[e]);
}

int64_t SoundFrameStart(int64_t n, const FrameRate& rate) {
  // At 30000/1001, frame 1 starts at floor(44100 x 1001 / 30000) = floor(1471.47) = 1471.
  return FloorDiv(static_cast<Wide>(n) * kSoundRate * rate.den, rate.num);
}

int64_t PositionsIn(int64_t frames, const FrameRate& own, const FrameRate& project) {
  return FloorDiv(static_cast<Wide>(frames) * own.num * project.den, static_cast<Wide>(own.den) * project.num);
}

int64_t SampleOfFrame(int64_t f, const FrameRate& rate) {
  return FloorDiv(static_cast<Wide>(f) * kSoundRate * rate.den, rate.num);
}

int64_t FramesFor(int64_t positions, const FrameRate& own, const FrameRate& project) {
  if (positions <= 0) return 0;
  const Wide a = static_cast<Wide>(positions) * project.num * own.den;
  const Wide b = static_cast<Wide>(project.den) * own.num;
  // Ceiling division. Own 30/1 on project 60/1 for 5 positions gives a 300, b 30, so 10 frames.
  return static_cast<int64_t>((a + b - 1) / b);
}

double WaveElementPositionsPerSecond(int32_t w) {
  // An unknown length or duration falls back to glMaxFps.
  if (w < 0 || w >= kElMax || glWaveElMs[w] <= 0 || glWaveElLength[w] == 0) return glMaxFps;
  return static_cast<double>(glWaveElLength[w]) * 1000.0 / glWaveElMs[w];
}

int64_t WavePositionsIn(int64_t frames, double pps, const FrameRate& rate) {
  return static_cast<int64_t>(
      std::floor(static_cast<double>(frames) * pps * static_cast<double>(rate.den) / static_cast<double>(rate.num)));
}

int64_t WaveFramesFor(int64_t positions, double pps, const FrameRate& rate) {
  if (positions <= 0 || !(pps > 0)) return 0;
  // From just below the exact quotient, so the floating point decides.
  int64_t k = static_cast<int64_t>(std::ceil(static_cast<double>(positions) * static_cast<double>(rate.num) /
                                             (pps * static_cast<double>(rate.den)))) - 2;
  if (k < 0) k = 0;
  while (WavePositionsIn(k, pps, rate) < positions) ++k;
  return k;
}

int64_t WaveElementSampleAt(int32_t w, int64_t q) {
  return static_cast<int64_t>(std::floor(static_cast<double>(q) * 44100.0 / WaveElementPositionsPerSecond(w)));
}

// Always uses the project rate without smoothing.
int64_t ElementSampleAt(int32_t e, int64_t f) { return SampleOfFrame(f, ElementFrameRate(e, ProjectFrameRate(false))); }
