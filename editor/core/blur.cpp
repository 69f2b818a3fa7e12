#include "editor/core/blur.h"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// trunc(sum / count) as (sum * mul) >> shift, exact for every sum up to
// 255 x count, with the largest shift whose multiplier fits 16 bits.
void DivMul(int32_t count, uint32_t* mul, int32_t* shift) {
  int32_t s = 16;
  while (((static_cast<uint32_t>(1) << (s + 1)) / static_cast<uint32_t>(count) + 1) < 65536u) ++s;
  *shift = s;
  *mul = (static_cast<uint32_t>(1) << s) / static_cast<uint32_t>(count) + 1;
}

}  // namespace

void BokashiReach(int32_t level, int32_t* lo, int32_t* hi) {
  static const int32_t kLo[5] = {0, 0, 1, 1, 2};
  static const int32_t kHi[5] = {0, 1, 1, 2, 2};
  const int32_t l = level >= 1 && level <= 4 ? level : 0;
  *lo = kLo[l];
  *hi = kHi[l];
}

void Bokashi(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height, int32_t level) {
  int32_t lo, hi;
  BokashiReach(level, &lo, &hi);
  if (lo + hi == 0 || src == nullptr || dst == nullptr) return;
  const int32_t n = lo + hi + 1;
  const int32_t count = n * n;
  if (width < n || height < n) return;
  const int32_t stride = width * 4;
  uint32_t mul;
  int32_t shift;
  DivMul(count, &mul, &shift);
  // Rows counted from the top reach lo up and hi down; in memory (bottom-up)
  // the window of memory row r is rows r - hi ... r + lo.
  const int32_t rFirst = hi, rLast = height - 1 - lo;
  // Column sums of the window's rows, four 16-bit values per pixel.
  std::vector<uint16_t> col(static_cast<size_t>(width) * 4 + 8, 0);
  const int32_t values = width * 4;
  for (int32_t k = 0; k < n; ++k) {
    const uint8_t* row = src + static_cast<intptr_t>(rFirst - hi + k) * stride;
    for (int32_t v = 0; v < values; ++v) col[v] = static_cast<uint16_t>(col[v] + row[v]);
  }
  for (int32_t r = rFirst; r <= rLast; ++r) {
    if (r > rFirst) {
      const uint8_t* gone = src + static_cast<intptr_t>(r - hi - 1) * stride;
      const uint8_t* comes = src + static_cast<intptr_t>(r + lo) * stride;
      int32_t v = 0;
#if defined(__SSE2__)
      const __m128i zero = _mm_setzero_si128();
      for (; v + 16 <= values; v += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gone + v));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(comes + v));
        __m128i* s0 = reinterpret_cast<__m128i*>(&col[v]);
        __m128i* s1 = reinterpret_cast<__m128i*>(&col[v + 8]);
        _mm_storeu_si128(s0, _mm_sub_epi16(_mm_add_epi16(_mm_loadu_si128(s0), _mm_unpacklo_epi8(c, zero)),
                                           _mm_unpacklo_epi8(g, zero)));
        _mm_storeu_si128(s1, _mm_sub_epi16(_mm_add_epi16(_mm_loadu_si128(s1), _mm_unpackhi_epi8(c, zero)),
                                           _mm_unpackhi_epi8(g, zero)));
      }
#endif
      for (; v < values; ++v) col[v] = static_cast<uint16_t>(col[v] + comes[v] - gone[v]);
    }
    uint8_t* out = dst + static_cast<intptr_t>(r) * stride;
    int32_t x = lo;
    const int32_t xLast = width - 1 - hi;
#if defined(__SSE2__)
    // Two pixels at a time: eight 16-bit sums of n column sums each.
    const __m128i m = _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(mul)));
    const __m128i post = _mm_cvtsi32_si128(shift - 16);
    const __m128i k4 = _mm_set_epi32(0, 0, static_cast<int32_t>(0xFF000000u), static_cast<int32_t>(0xFF000000u));
    for (; x + 1 <= xLast; x += 2) {
      const uint16_t* c = &col[static_cast<size_t>(x - lo) * 4];
      __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
      for (int32_t k = 1; k < n; ++k) s = _mm_add_epi16(s, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k * 4)));
      const __m128i q = _mm_srl_epi16(_mm_mulhi_epu16(s, m), post);
      const __m128i bytes = _mm_packus_epi16(q, q);  // pixels x, x + 1 in the low 8 bytes
      uint8_t* o = out + static_cast<intptr_t>(x) * 4;
      const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(o));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o),
                       _mm_or_si128(_mm_andnot_si128(k4, bytes), _mm_and_si128(k4, old)));
    }
#endif
    for (; x <= xLast; ++x) {
      const uint16_t* c = &col[static_cast<size_t>(x - lo) * 4];
      for (int ch = 0; ch < 3; ++ch) {
        uint32_t s = 0;
        for (int32_t k = 0; k < n; ++k) s += c[k * 4 + ch];
        out[x * 4 + ch] = static_cast<uint8_t>((s * mul) >> shift);
      }
    }
  }
}
