/*
 * Blends the source into the destination in place at four bytes per pixel. SSE2 takes four pixels
 * per step when compiled in, and the plain loop handles whatever is left.
 */
#include "editor/core/alpha_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void AlphaBlendBB(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t alpha) {
  // Null buffers or sizes that are not positive change nothing.
  if (destination == nullptr || source == nullptr || width <= 0 || height <= 0) return;
  // Only the low byte of alpha counts, so 256 acts as 0.
  const uint32_t a = static_cast<uint32_t>(alpha) & 0xFF;
  const int64_t pixels = static_cast<int64_t>(width) * height;
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(a));
  const __m128i wb = _mm_set1_epi16(static_cast<int16_t>(255 - a));
  // Each pixel's fourth byte is taken from the destination and the other three from the blend.
  const __m128i keep4th = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  for (; i + 4 <= pixels; i += 4) {
    __m128i* d = reinterpret_cast<__m128i*>(destination + i * 4);
    const __m128i dv = _mm_loadu_si128(d);
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i * 4));
    // At most 255 x 255 per lane: fits 16 bits unsigned.
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), wa),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), wb)), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), wa),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), wb)), 8);
    const __m128i r = _mm_packus_epi16(lo, hi);
    _mm_storeu_si128(d, _mm_or_si128(_mm_andnot_si128(keep4th, r), _mm_and_si128(keep4th, dv)));
  }
#endif
  for (; i < pixels; ++i) {
    uint8_t* d = destination + i * 4;
    const uint8_t* s = source + i * 4;
    // With a 128, s 200 and d 100: (25600 + 12700) >> 8 is 149. With a 255 and s 255 the result is
    // 254.
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * a + d[c] * (255 - a)) >> 8);
  }
}
