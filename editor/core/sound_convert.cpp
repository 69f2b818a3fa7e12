/*
 * Converts WAVE sound, either integer PCM or 32-bit float with 1 to 8 channels, into mono 16-bit
 * samples at kElSampleRate. LayoutOf checks the format first. MixChunk then averages the channels
 * into floats on the 16-bit scale. At the same rate, each frame is simply rounded; otherwise each
 * output sample is the dot product of a mixed-input window with one phase of the filter from
 * SincFilterMake. Work goes in chunks of 16384 output samples, so the float buffer stays bounded.
 * The caller's `out` must hold SoundConvertedSamples samples.
 */
#include "editor/core/sound_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "editor/core/sinc_resampler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum class Kind { kU8, kS16, kS24, kS32, kF32 };

struct Layout {
  Kind kind;
  int channels;
  int bytes;       // per sample
  int blockAlign;  // per frame
};

// Fails unless nBlockAlign equals channels times bytes per sample, e.g. stereo 24-bit needs
// exactly 6.
bool LayoutOf(const WaveFormatPcm& src, uint16_t sub, Layout* lay) {
  uint16_t tag = src.wFormatTag;
  if (tag == kWaveFormatExtensible) tag = sub;
  if (src.nChannels < 1 || src.nChannels > 8) return false;
  if (src.nSamplesPerSec < 1000 || src.nSamplesPerSec > 768000) return false;
  const int bits = src.wBitsPerSample;
  if (tag == kWaveFormatPcm) {
    if (bits == 8) lay->kind = Kind::kU8;
    else if (bits == 16) lay->kind = Kind::kS16;
    else if (bits == 24) lay->kind = Kind::kS24;
    else if (bits == 32) lay->kind = Kind::kS32;
    else return false;
  } else if (tag == kWaveFormatIeeeFloat && bits == 32) {
    lay->kind = Kind::kF32;
  } else {
    return false;
  }
  lay->channels = src.nChannels;
  lay->bytes = bits / 8;
  lay->blockAlign = lay->channels * lay->bytes;
  return src.nBlockAlign == lay->blockAlign;
}

// One sample in the scale of 16-bit sound.
inline float SampleAt(const Layout& lay, const uint8_t* p) {
  switch (lay.kind) {
    case Kind::kU8:
      // Unsigned 8-bit is centred on 128 and scaled by 256, so 255 gives 32512 and 0 gives -32768.
      return static_cast<float>((static_cast<int32_t>(p[0]) - 128) * 256);
    case Kind::kS16:
      return static_cast<float>(static_cast<int16_t>(p[0] | p[1] << 8));
    case Kind::kS24: {
      // The three bytes fill the top of an int32 so the sign carries; dividing by 65536 then gives
      // the 16-bit scale, e.g. 00 00 80 becomes -32768.
      const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                             static_cast<uint32_t>(p[2]) << 24);
      return static_cast<float>(v) / 65536.0f;
    }
    case Kind::kS32: {
      const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                             static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
      return static_cast<float>(v) / 65536.0f;
    }
    case Kind::kF32: {
      uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                   static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
      float f;
      std::memcpy(&f, &u, 4);
      // Only NaN compares unequal to itself; infinities pass through and are clamped by ToSample.
      if (!(f == f)) f = 0.0f;  // NaN
      return f * 32768.0f;
    }
  }
  return 0.0f;
}

// Frames [first, first + count) mixed to mono; frames outside the sound are 0.
void MixChunk(const Layout& lay, const uint8_t* data, size_t frames, int64_t first, size_t count, float* dst) {
  const float inv = 1.0f / static_cast<float>(lay.channels);
  // This fast path gives the same values as the general loop below.
  if (lay.kind == Kind::kS16 && lay.channels <= 2 && first >= 0 && static_cast<uint64_t>(first) + count <= frames) {
    // The recorder's own formats, wholly inside the sound: the same sums
    // without the per-sample dispatch.
    const uint8_t* p = data + static_cast<size_t>(first) * lay.blockAlign;
    if (lay.channels == 1) {
      for (size_t k = 0; k < count; ++k, p += 2) dst[k] = static_cast<float>(static_cast<int16_t>(p[0] | p[1] << 8));
    } else {
      for (size_t k = 0; k < count; ++k, p += 4) {
        const float l = static_cast<float>(static_cast<int16_t>(p[0] | p[1] << 8));
        const float r = static_cast<float>(static_cast<int16_t>(p[2] | p[3] << 8));
        dst[k] = (0.0f + l + r) * inv;
      }
    }
    return;
  }
  for (size_t k = 0; k < count; ++k) {
    const int64_t f = first + static_cast<int64_t>(k);
    // Frames before 0 or past the end read as silence, which pads the filter's window at both
    // edges of the sound.
    if (f < 0 || static_cast<uint64_t>(f) >= frames) {
      dst[k] = 0.0f;
      continue;
    }
    const uint8_t* p = data + static_cast<size_t>(f) * lay.blockAlign;
    if (lay.channels == 1) {
      dst[k] = SampleAt(lay, p);
    } else {
      float sum = 0.0f;
      for (int c = 0; c < lay.channels; ++c) sum += SampleAt(lay, p + c * lay.bytes);
      dst[k] = sum * inv;
    }
  }
}

inline int16_t ToSample(float v) {
  // Rounds half away from zero, then clamps symmetrically, so 2.5 gives 3 and -40000 gives -32767;
  // -32768 is never produced.
  v = v >= 0.0f ? v + 0.5f : v - 0.5f;
  if (v > 32767.0f) return 32767;
  if (v < -32767.0f) return -32767;
  return static_cast<int16_t>(static_cast<int32_t>(v));
}

// Sums the power series of (x/2)^2k/(k!)^2, stopping once a term falls below 1e-17 of the sum, or
// after 63 terms.
double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 64; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

uint32_t Gcd(uint32_t a, uint32_t b) {
  while (b) {
    const uint32_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

}  // namespace

SincFilter SincFilterMake(uint32_t inRate, uint32_t outRate) {
  SincFilter f;
  // E.g. 48000 to 44100: gcd 300, up 147, down 160, and 147 phases.
  const uint32_t g = Gcd(inRate, outRate);
  f.up = outRate / g;
  f.down = inRate / g;
  f.phases = f.up <= 4096 ? f.up : 4096;
  // The cutoff follows the lower rate. For 48000 to 44100, scale is 0.91875 and fc is about
  // 0.4226, half is ceil(26.12) = 27 and taps is 56.
  const double scale = outRate < inRate ? static_cast<double>(outRate) / inRate : 1.0;
  const double fc = 0.5 * scale * 0.92;  // cycles per input sample
  f.half = static_cast<int32_t>(std::ceil(24.0 / scale));
  // This rounds 2 x half up to a multiple of 4, which SincDot's four lanes need.
  f.taps = (2 * f.half + 3) / 4 * 4;
  const double beta = 8.0;
  const double i0b = BesselI0(beta);
  f.coef.assign(static_cast<size_t>(f.phases) * f.taps, 0.0f);
  std::vector<double> h(f.taps);
  for (uint32_t p = 0; p < f.phases; ++p) {
    const double phi = static_cast<double>(p) / f.phases;
    double sum = 0.0;
    for (int32_t j = 0; j < f.taps; ++j) {
      const double d = static_cast<double>(j - f.half + 1) - phi;
      const double r = d / f.half;
      double v = 0.0;
      // Taps outside the Kaiser window stay zero, including the padding taps.
      if (r > -1.0 && r < 1.0) {
        const double x = 2.0 * fc * d;
        const double sinc = x == 0.0 ? 1.0 : std::sin(3.14159265358979323846 * x) / (3.14159265358979323846 * x);
        v = 2.0 * fc * sinc * BesselI0(beta * std::sqrt(1.0 - r * r)) / i0b;
      }
      h[j] = v;
      sum += v;
    }
    float* c = f.coef.data() + static_cast<size_t>(p) * f.taps;
    // Dividing by each phase's own sum gives unit gain at 0 Hz.
    for (int32_t j = 0; j < f.taps; ++j) c[j] = static_cast<float>(h[j] / sum);
  }
  return f;
}

float SincDot(const float* x, const float* c, int32_t taps) {
#if defined(__SSE2__)
  __m128 acc = _mm_setzero_ps();
  // Unaligned loads; since taps is a multiple of 4 there is no tail.
  for (int32_t j = 0; j < taps; j += 4) acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(x + j), _mm_loadu_ps(c + j)));
  const __m128 t = _mm_add_ps(acc, _mm_movehl_ps(acc, acc));  // lane0 + lane2, lane1 + lane3
  // The grouping matches the scalar branch below.
  return _mm_cvtss_f32(_mm_add_ss(t, _mm_shuffle_ps(t, t, 1)));
#else
  float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
  for (int32_t j = 0; j < taps; j += 4) {
    a0 += x[j] * c[j];
    a1 += x[j + 1] * c[j + 1];
    a2 += x[j + 2] * c[j + 2];
    a3 += x[j + 3] * c[j + 3];
  }
  return (a0 + a2) + (a1 + a3);
#endif
}

bool SoundConvertable(const WaveFormatPcm& src, uint16_t subFormatTag) {
  Layout lay;
  return LayoutOf(src, subFormatTag, &lay);
}

size_t SoundConvertedSamples(const WaveFormatPcm& src, size_t srcBytes) {
  // A zero block size or rate yields no samples instead of a division by zero.
  if (src.nBlockAlign == 0 || src.nSamplesPerSec == 0) return 0;
  const uint64_t frames = srcBytes / src.nBlockAlign;
  // Rounds to the nearest count: 1000 frames at 48000 to 44100 gives (44100000 + 24000) / 48000 =
  // 919.
  const uint64_t n = (frames * kElSampleRate + src.nSamplesPerSec / 2) / src.nSamplesPerSec;
  return static_cast<size_t>(n < kElSoundMaxSamples ? n : kElSoundMaxSamples);
}

bool SoundConvert(const WaveFormatPcm& src, uint16_t subFormatTag, const uint8_t* data, size_t srcBytes,
                  int16_t* out) {
  Layout lay;
  if (!LayoutOf(src, subFormatTag, &lay)) return false;
  // A trailing partial frame is ignored.
  const size_t frames = srcBytes / lay.blockAlign;
  const size_t outCount = SoundConvertedSamples(src, srcBytes);
  constexpr size_t kChunk = 16384;
  std::vector<float> mono;

  // At the same rate, output n is input frame n, so no filter is built.
  if (src.nSamplesPerSec == static_cast<uint32_t>(kElSampleRate)) {
    mono.resize(kChunk);
    for (size_t n0 = 0; n0 < outCount; n0 += kChunk) {
      const size_t n = std::min(kChunk, outCount - n0);
      MixChunk(lay, data, frames, static_cast<int64_t>(n0), n, mono.data());
      for (size_t k = 0; k < n; ++k) out[n0 + k] = ToSample(mono[k]);
    }
    return true;
  }

  const SincFilter f = SincFilterMake(src.nSamplesPerSec, kElSampleRate);
  for (size_t n0 = 0; n0 < outCount; n0 += kChunk) {
    const size_t n = std::min(kChunk, outCount - n0);
    int64_t firstIdx, lastIdx;
    uint32_t ph;
    SincPosition(f, n0, &firstIdx, &ph);
    SincPosition(f, n0 + n - 1, &lastIdx, &ph);
    // The first and last outputs of the chunk bound the input it reads. The buffer starts half - 1
    // frames before the first index and reaches taps frames past the last.
    const int64_t lo = firstIdx - f.half + 1;
    const size_t span = static_cast<size_t>(lastIdx - firstIdx) + f.taps;
    mono.resize(span);
    MixChunk(lay, data, frames, lo, span, mono.data());
    for (size_t k = 0; k < n; ++k) {
      int64_t idx;
      SincPosition(f, n0 + k, &idx, &ph);
      // Offset of this output's window within the chunk's mixed buffer.
      const float* x = mono.data() + (idx - f.half + 1 - lo);
      out[n0 + k] = ToSample(SincDot(x, f.Phase(ph), f.taps));
    }
  }
  return true;
}
