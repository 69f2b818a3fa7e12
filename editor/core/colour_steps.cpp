#include "editor/core/colour_steps.h"

#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum : int { kStepRgb = 1, kStepContrast = 2, kStepSaido = 4, kStepAkarusa = 8 };

inline int32_t Limit(int32_t c) { return c < 0 ? 0 : c > 255 ? 255 : c; }

struct Prepared {
  int32_t add[3];  // b, g, r strengths
  int32_t akarusa;
  int32_t saido;
  float kContrast, kSaido;
};

// One pixel, the plain way (the tail of the fast loop).
template <int kSteps>
inline void Pixel(uint8_t* p, const Prepared& s) {
  int32_t c[3] = {p[0], p[1], p[2]};
  if (kSteps & kStepRgb)
    for (int i = 0; i < 3; ++i) c[i] = Limit(c[i] + s.add[i]);
  if (kSteps & kStepContrast) {
    const float a = static_cast<float>(c[0] + c[1] + c[2]) / 3.0f;
    const float t = static_cast<float>(127.0f - a) * s.kContrast;
    const int32_t d = static_cast<int32_t>(t);
    for (int i = 0; i < 3; ++i) c[i] = Limit(c[i] - d);
  }
  if (kSteps & kStepSaido) {
    const int32_t a = static_cast<int32_t>(static_cast<float>(c[0] + c[1] + c[2]) / 3.0f);
    for (int i = 0; i < 3; ++i) {
      const float t = static_cast<float>(c[i] - a) * s.kSaido;
      c[i] = Limit(static_cast<int32_t>(static_cast<float>(static_cast<float>(c[i]) + t)));
    }
  }
  if (kSteps & kStepAkarusa)
    for (int i = 0; i < 3; ++i) c[i] = Limit(c[i] + s.akarusa);
  p[0] = static_cast<uint8_t>(c[0]);
  p[1] = static_cast<uint8_t>(c[1]);
  p[2] = static_cast<uint8_t>(c[2]);
}

#if defined(__SSE2__)
// Saturated add of a signed strength per byte: the positive part added, the
// negative part subtracted, both with unsigned saturation.
struct SignedAdd {
  __m128i plus, minus;
  explicit SignedAdd(const int32_t v[3]) {
    uint8_t p[16] = {}, m[16] = {};
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 3; ++i) {
        p[k * 4 + i] = static_cast<uint8_t>(v[i] > 0 ? v[i] : 0);
        m[k * 4 + i] = static_cast<uint8_t>(v[i] < 0 ? -v[i] : 0);
      }
    std::memcpy(&plus, p, 16);
    std::memcpy(&minus, m, 16);
  }
  __m128i Apply(__m128i x) const { return _mm_subs_epu8(_mm_adds_epu8(x, plus), minus); }
};

// B + G + R of four pixels as 32-bit integers.
inline __m128i Sums(__m128i lo16, __m128i hi16, __m128i ones) {
  const __m128 ml = _mm_castsi128_ps(_mm_madd_epi16(lo16, ones));  // b+g, r of pixels 0, 1
  const __m128 mh = _mm_castsi128_ps(_mm_madd_epi16(hi16, ones));  // of pixels 2, 3
  const __m128i even = _mm_castps_si128(_mm_shuffle_ps(ml, mh, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(ml, mh, _MM_SHUFFLE(3, 1, 3, 1)));
  return _mm_add_epi32(even, odd);
}

// One 32-bit value per pixel spread over the pixel's four 16-bit lanes, for
// pixels 0, 1 (lo) and 2, 3 (hi).
inline void Spread16(__m128i v32, __m128i* lo, __m128i* hi) {
  const __m128i v16 = _mm_packs_epi32(v32, v32);     // v0 v1 v2 v3 v0 v1 v2 v3
  const __m128i pairs = _mm_unpacklo_epi16(v16, v16);  // v0 v0 v1 v1 v2 v2 v3 v3
  *lo = _mm_unpacklo_epi32(pairs, pairs);
  *hi = _mm_unpackhi_epi32(pairs, pairs);
}

template <int kSteps>
void Run(uint8_t* bits, int64_t pixels, const Prepared& s) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set_epi16(0, 1, 1, 1, 0, 1, 1, 1);
  const __m128i keep4th = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  const __m128i rgbMask16 = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  const SignedAdd rgb(s.add);
  const int32_t ak[3] = {s.akarusa, s.akarusa, s.akarusa};
  const SignedAdd akarusa(ak);
  const __m128 three = _mm_set1_ps(3.0f);
  const __m128 m127 = _mm_set1_ps(127.0f);
  const __m128 kc = _mm_set1_ps(s.kContrast);
  const __m128i ks16 = _mm_set1_epi16(static_cast<int16_t>(s.saido));
  const __m128i third = _mm_set1_epi16(static_cast<int16_t>(0xAAAB));  // x / 3 = (x * 0xAAAB) >> 17
  int64_t i = 0;
  for (; i + 4 <= pixels; i += 4) {
    uint8_t* p = bits + i * 4;
    const __m128i orig = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i v = orig;
    if (kSteps & kStepRgb) v = rgb.Apply(v);
    if (kSteps & kStepContrast) {
      const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
      const __m128 a = _mm_div_ps(_mm_cvtepi32_ps(Sums(lo, hi, ones)), three);
      const __m128i d = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(m127, a), kc));
      __m128i dlo, dhi;
      Spread16(d, &dlo, &dhi);
      v = _mm_packus_epi16(_mm_sub_epi16(lo, _mm_and_si128(dlo, rgbMask16)),
                           _mm_sub_epi16(hi, _mm_and_si128(dhi, rgbMask16)));
    }
    if (kSteps & kStepSaido) {
      // With k = s0 / 128 every single-precision value of the formula is
      // exact: (c - a) x k is a multiple of 1/128 below 256 and so is
      // c + that. trunc(c + (c - a) x s0 / 128), limited to 0 ... 255, is
      // therefore c + floor((c - a) x s0 / 128) limited the same way (the
      // two differ only below 0). a = trunc(single(sum / 3)) is sum / 3.
      const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
      const __m128i sum = Sums(lo, hi, ones);
      const __m128i a = _mm_srli_epi32(_mm_unpacklo_epi16(_mm_mulhi_epu16(_mm_packs_epi32(sum, sum), third), zero), 1);
      __m128i alo, ahi;
      Spread16(a, &alo, &ahi);
      const __m128i qlo = _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(lo, alo), ks16), 7);
      const __m128i qhi = _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(hi, ahi), ks16), 7);
      v = _mm_packus_epi16(_mm_add_epi16(lo, qlo), _mm_add_epi16(hi, qhi));
    }
    if (kSteps & kStepAkarusa) v = akarusa.Apply(v);
    v = _mm_or_si128(_mm_andnot_si128(keep4th, v), _mm_and_si128(keep4th, orig));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
  for (; i < pixels; ++i) Pixel<kSteps>(bits + i * 4, s);
}
#else
template <int kSteps>
void Run(uint8_t* bits, int64_t pixels, const Prepared& s) {
  for (int64_t i = 0; i < pixels; ++i) Pixel<kSteps>(bits + i * 4, s);
}
#endif

using RunFn = void (*)(uint8_t*, int64_t, const Prepared&);
constexpr RunFn kRuns[16] = {Run<0>, Run<1>, Run<2>,  Run<3>,  Run<4>,  Run<5>,  Run<6>,  Run<7>,
                             Run<8>, Run<9>, Run<10>, Run<11>, Run<12>, Run<13>, Run<14>, Run<15>};

void ColourSteps1(uint8_t* bits, int64_t pixels, const ColourValues& v);

}  // namespace

void ColourSteps(uint8_t* bits, int64_t pixels, const ColourValues& v) {
  // The settings are signed bytes; the fast saturation relies on it.
  ColourValues b = v;
  for (int32_t* x : {&b.r, &b.g, &b.b, &b.contrast, &b.saido, &b.akarusa}) *x = *x < -128 ? -128 : *x > 127 ? 127 : *x;
  ColourSteps1(bits, pixels, b);
}

namespace {
void ColourSteps1(uint8_t* bits, int64_t pixels, const ColourValues& v) {
  int steps = 0;
  if (v.r != 0 || v.g != 0 || v.b != 0) steps |= kStepRgb;
  if (v.contrast != 0) steps |= kStepContrast;
  if (v.saido != 0) steps |= kStepSaido;
  if (v.akarusa != 0) steps |= kStepAkarusa;
  if (steps == 0 || bits == nullptr || pixels <= 0) return;
  Prepared s;
  s.add[0] = v.b;
  s.add[1] = v.g;
  s.add[2] = v.r;
  s.akarusa = v.akarusa;
  s.kContrast = static_cast<float>(v.contrast) / 128.0f;
  s.saido = v.saido;
  s.kSaido = static_cast<float>(v.saido) / 128.0f;
  kRuns[steps](bits, pixels, s);
}
}  // namespace
