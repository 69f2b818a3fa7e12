#include "editor/core/area_scale.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kOne = 4096;       // weights of one destination pixel
constexpr int32_t kMidShift = 5;     // horizontal sums kept as (sum + 16) >> 5
constexpr int32_t kEndShift = 19;    // 12 + 12 - 5

// The weights of one axis: destination pixel j reads source pixels
// first[j] ... first[j] + taps - 1 with weight[j * taps + t] (zero-padded).
struct Axis {
  int32_t taps = 0;
  std::vector<int32_t> first;
  std::vector<int16_t> weight;
  // The weights again as pairs for _mm_madd_epi16: per destination pixel
  // and pair of taps, (w0, w1) four times.
  std::vector<int16_t> pairs;
};

// Taps per destination pixel (even) of n source pixels scaled to m.
int32_t AxisTaps(int32_t n, int32_t m) {
  const int64_t N = n, M = m;
  int32_t taps = 1;
  for (int32_t j = 0; j < m; ++j) {
    const int64_t lo = j * N, hi = lo + N;
    taps = std::max<int32_t>(taps, static_cast<int32_t>((hi - 1) / M - lo / M + 1));
  }
  return taps + (taps & 1);
}

// The first source pixel destination pixel j reads.
int32_t AxisFirst(int32_t n, int32_t m, int32_t taps, int32_t j) {
  const int64_t lo = static_cast<int64_t>(j) * n;
  // Keep the taps inside the source when it is wide enough.
  return std::max(0, std::min(static_cast<int32_t>(lo / m), n - taps));
}

void AxisMake(int32_t n, int32_t m, Axis* a) {
  const int64_t N = n, M = m;
  const int32_t taps = AxisTaps(n, m);
  a->taps = taps;
  a->first.assign(m, 0);
  a->weight.assign(static_cast<size_t>(m) * taps, 0);
  for (int32_t j = 0; j < m; ++j) {
    const int64_t lo = j * N, hi = lo + N;
    const int32_t i0 = static_cast<int32_t>(lo / M), i1 = static_cast<int32_t>((hi - 1) / M);
    const int32_t first = AxisFirst(n, m, taps, j);
    a->first[j] = first;
    for (int32_t i = i0; i <= i1; ++i) {
      const int64_t s = std::max<int64_t>(i * M, lo) - lo;
      const int64_t e = std::min<int64_t>((i + 1) * M, hi) - lo;
      const int32_t w = static_cast<int32_t>(e * kOne / N - s * kOne / N);
      a->weight[static_cast<size_t>(j) * taps + (i - first)] = static_cast<int16_t>(w);
    }
  }
  a->pairs.assign(static_cast<size_t>(m) * taps * 4, 0);
  for (int32_t j = 0; j < m; ++j)
    for (int32_t t = 0; t < taps; t += 2)
      for (int k = 0; k < 4; ++k) {
        int16_t* q = &a->pairs[(static_cast<size_t>(j) * taps + t) * 4 + k * 2];
        q[0] = a->weight[static_cast<size_t>(j) * taps + t];
        q[1] = a->weight[static_cast<size_t>(j) * taps + t + 1];
      }
}

// One source row scaled horizontally: for columns x0 ... x1 - 1, four
// 16-bit sums (b, g, r, unused) each.
void RowH(const uint8_t* row, const Axis& ax, int32_t x0, int32_t x1, int16_t* out) {
  const int32_t taps = ax.taps;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(1 << (kMidShift - 1));
  // One pair of taps: two neighbouring source pixels, channels interleaved
  // (b0 b1 g0 g1 r0 r1 x0 x1), times their weights.
  auto pair = [&](const uint8_t* p, const int16_t* w) {
    const __m128i px = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    return _mm_madd_epi16(_mm_unpacklo_epi16(px, _mm_unpackhi_epi64(px, px)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
  };
  int32_t x = x0;
  // Two destination pixels at a time.
  for (; x + 2 <= x1; x += 2) {
    const uint8_t* p0 = row + static_cast<intptr_t>(ax.first[x]) * 4;
    const uint8_t* p1 = row + static_cast<intptr_t>(ax.first[x + 1]) * 4;
    const int16_t* w0 = &ax.pairs[static_cast<size_t>(x) * taps * 4];
    const int16_t* w1 = w0 + taps * 4;
    __m128i a0 = half, a1 = half;
    for (int32_t t = 0; t < taps; t += 2) {
      a0 = _mm_add_epi32(a0, pair(p0 + t * 4, w0 + t * 4));
      a1 = _mm_add_epi32(a1, pair(p1 + t * 4, w1 + t * 4));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (x - x0) * 4),
                     _mm_packs_epi32(_mm_srai_epi32(a0, kMidShift), _mm_srai_epi32(a1, kMidShift)));
  }
  for (; x < x1; ++x) {
    const uint8_t* p = row + static_cast<intptr_t>(ax.first[x]) * 4;
    const int16_t* w = &ax.pairs[static_cast<size_t>(x) * taps * 4];
    __m128i acc = half;
    for (int32_t t = 0; t < taps; t += 2) acc = _mm_add_epi32(acc, pair(p + t * 4, w + t * 4));
    acc = _mm_srai_epi32(acc, kMidShift);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (x - x0) * 4), _mm_packs_epi32(acc, acc));
  }
#else
  for (int32_t x = x0; x < x1; ++x) {
    const uint8_t* p = row + static_cast<intptr_t>(ax.first[x]) * 4;
    const int16_t* w = &ax.weight[static_cast<size_t>(x) * taps];
    int32_t s[4] = {1 << (kMidShift - 1), 1 << (kMidShift - 1), 1 << (kMidShift - 1), 1 << (kMidShift - 1)};
    for (int32_t t = 0; t < taps; ++t)
      for (int c = 0; c < 4; ++c) s[c] += p[t * 4 + c] * w[t];
    for (int c = 0; c < 4; ++c) out[(x - x0) * 4 + c] = static_cast<int16_t>(s[c] >> kMidShift);
  }
#endif
}

// One destination row from `taps` horizontally scaled rows: count values.
void ColumnV(const int16_t* const* rows, const int16_t* w, int32_t taps, int32_t count, uint8_t* out) {
  int32_t k = 0;
#if defined(__SSE2__)
  const __m128i half = _mm_set1_epi32(1 << (kEndShift - 1));
  for (; k + 16 <= count; k += 16) {
    __m128i a0 = half, a1 = half, a2 = half, a3 = half;
    for (int32_t t = 0; t < taps; t += 2) {
      const __m128i ww = _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(w[t + 1])) << 16) |
                                                             static_cast<uint16_t>(w[t])));
      const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + k));
      const __m128i q0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + k));
      const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + k + 8));
      const __m128i q1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + k + 8));
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(p0, q0), ww));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(p0, q0), ww));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(p1, q1), ww));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(p1, q1), ww));
    }
    const __m128i lo = _mm_packs_epi32(_mm_srai_epi32(a0, kEndShift), _mm_srai_epi32(a1, kEndShift));
    const __m128i hi = _mm_packs_epi32(_mm_srai_epi32(a2, kEndShift), _mm_srai_epi32(a3, kEndShift));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; k < count; ++k) {
    int32_t s = 1 << (kEndShift - 1);
    for (int32_t t = 0; t < taps; ++t) s += rows[t][k] * w[t];
    s >>= kEndShift;
    out[k] = static_cast<uint8_t>(s > 255 ? 255 : s);
  }
}

}  // namespace

void AreaScale(const uint8_t* src, int32_t srcStride, int32_t sw, int32_t sh, uint8_t* dst, int32_t dstStride,
               int32_t dw, int32_t dh, int32_t x0, int32_t x1, int32_t r0, int32_t r1) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, dw);
  r0 = std::max(r0, 0);
  r1 = std::min(r1, dh);
  if (src == nullptr || dst == nullptr || sw <= 0 || sh <= 0 || x0 >= x1 || r0 >= r1) return;
  Axis ax, ay;
  AxisMake(sw, dw, &ax);
  AxisMake(sh, dh, &ay);
  const int32_t cols = x1 - x0;
  const int32_t values = cols * 4;
  // A source narrower than the taps is read from a zero-padded copy.
  std::vector<uint8_t> padded;
  if (sw < ax.taps) padded.assign(static_cast<size_t>(ax.taps) * 4, 0);
  // The horizontally scaled rows the current destination row needs, by
  // source row; destination rows go forward, so each is made once.
  const int32_t slots = ay.taps;
  std::vector<int16_t> cache(static_cast<size_t>(slots) * values + 8);
  std::vector<int32_t> tag(slots, -1);
  std::vector<const int16_t*> rows(slots);
  for (int32_t r = r0; r < r1; ++r) {
    const int32_t first = ay.first[r];
    for (int32_t t = 0; t < ay.taps; ++t) {
      const int32_t i = std::min(first + t, sh - 1);
      const int32_t slot = i % slots;
      int16_t* line = &cache[static_cast<size_t>(slot) * values];
      if (tag[slot] != i) {
        const uint8_t* row = src + static_cast<intptr_t>(i) * srcStride;
        if (!padded.empty()) {
          std::memcpy(padded.data(), row, static_cast<size_t>(sw) * 4);
          row = padded.data();
        }
        RowH(row, ax, x0, x1, line);
        tag[slot] = i;
      }
      rows[t] = line;
    }
    ColumnV(rows.data(), &ay.weight[static_cast<size_t>(r) * ay.taps], ay.taps, values,
            dst + static_cast<intptr_t>(r - r0) * dstStride);
  }
}

void AreaScaleReach(int32_t n, int32_t m, int32_t i0, int32_t i1, int32_t* j0, int32_t* j1) {
  *j0 = *j1 = 0;
  if (n <= 0 || m <= 0 || i0 >= i1) return;
  const int32_t taps = AxisTaps(n, m);
  bool any = false;
  for (int32_t j = 0; j < m; ++j) {
    const int32_t first = AxisFirst(n, m, taps, j);
    if (first < i1 && first + taps > i0) {
      if (!any) *j0 = j;
      *j1 = j + 1;
      any = true;
    }
  }
}

void AreaScaleTopLeft(const uint8_t* src, int32_t sw, int32_t sh, const DibView& dst, int32_t dw, int32_t dh) {
  if (dst.Empty() || dw <= 0 || dh <= 0) return;
  // Rows 0 ... dh - 1 from the top of the result land on the top rows of
  // dst: result row r (memory order) is dst's memory row r + H - dh.
  const int32_t off = dst.height - dh;
  const int32_t r0 = std::max(0, -off);
  AreaScale(src, sw * 4, sw, sh, dst.bits + static_cast<intptr_t>(off + r0) * dst.Stride(), dst.Stride(), dw, dh, 0,
            std::min(dw, dst.width), r0, dh);
}
