// Plain versions of the compositor's pixel steps, written straight from
// their formulas one pixel at a time, and random pictures to compare the
// fast versions against them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ref {

struct Pic {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> px;  // bottom-up, 4 bytes a pixel
  Pic() = default;
  Pic(int32_t width, int32_t height, uint8_t fill = 0) : w(width), h(height), px(size_t(width) * height * 4, fill) {}
  // Pixel (x, y), y counted from the top.
  uint8_t* At(int32_t x, int32_t y) { return &px[(size_t(h - 1 - y) * w + x) * 4]; }
  const uint8_t* At(int32_t x, int32_t y) const { return &px[(size_t(h - 1 - y) * w + x) * 4]; }
};

inline uint32_t Next(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

// Random pixels; `smooth` makes neighbouring pixels alike (screen-like).
inline Pic RandomPic(int32_t w, int32_t h, uint32_t seed, bool smooth = false) {
  Pic p(w, h);
  uint32_t s = seed;
  for (size_t i = 0; i < p.px.size(); ++i) {
    if (smooth && i >= 4 && (Next(s) & 3) != 0) p.px[i] = p.px[i - 4];
    else p.px[i] = static_cast<uint8_t>(Next(s));
  }
  return p;
}

inline int32_t Limit(int32_t c) { return c < 0 ? 0 : c > 255 ? 255 : c; }

// Area-averaging weights of one axis: for destination pixel j, the weight
// of every source pixel i (zero where it does not overlap).
inline std::vector<std::vector<int32_t>> AreaWeights(int32_t n, int32_t m) {
  std::vector<std::vector<int32_t>> wt(m, std::vector<int32_t>(n, 0));
  for (int32_t j = 0; j < m; ++j) {
    const int64_t lo = int64_t(j) * n, hi = lo + n;
    for (int32_t i = 0; i < n; ++i) {
      const int64_t a = std::max<int64_t>(int64_t(i) * m, lo), b = std::min<int64_t>(int64_t(i + 1) * m, hi);
      if (b <= a) continue;
      wt[j][i] = int32_t((b - lo) * 4096 / n - (a - lo) * 4096 / n);
    }
  }
  return wt;
}

// The whole sw x sh source (memory rows) scaled to dw x dh, memory rows:
// every row across first, kept as (sum + 16) >> 5, then down the columns.
inline Pic AreaScale(const Pic& src, int32_t dw, int32_t dh) {
  Pic out(dw, dh);
  const auto wx = AreaWeights(src.w, dw), wy = AreaWeights(src.h, dh);
  std::vector<int64_t> across(size_t(src.h) * dw * 4);
  for (int32_t i = 0; i < src.h; ++i)
    for (int32_t x = 0; x < dw; ++x)
      for (int c = 0; c < 4; ++c) {
        int64_t t = 16;
        for (int32_t k = 0; k < src.w; ++k) t += int64_t(src.px[(size_t(i) * src.w + k) * 4 + c]) * wx[x][k];
        across[(size_t(i) * dw + x) * 4 + c] = t >> 5;
      }
  for (int32_t r = 0; r < dh; ++r)
    for (int32_t x = 0; x < dw; ++x)
      for (int c = 0; c < 4; ++c) {
        int64_t u = 1 << 18;
        for (int32_t i = 0; i < src.h; ++i) u += across[(size_t(i) * dw + x) * 4 + c] * wy[r][i];
        out.px[(size_t(r) * dw + x) * 4 + c] = uint8_t(std::min<int64_t>(255, u >> 19));
      }
  return out;
}

// The four colour steps, one whole pass per step, as their formulas say.
inline void ColourSteps(Pic& p, int32_t r, int32_t g, int32_t b, int32_t contrast, int32_t saido, int32_t akarusa) {
  const size_t n = size_t(p.w) * p.h;
  if (r != 0 || g != 0 || b != 0) {
    for (size_t i = 0; i < n; ++i) {
      uint8_t* q = &p.px[i * 4];
      if (b != 0) q[0] = uint8_t(Limit(q[0] + b));
      if (g != 0) q[1] = uint8_t(Limit(q[1] + g));
      if (r != 0) q[2] = uint8_t(Limit(q[2] + r));
    }
  }
  if (contrast != 0) {
    const float k = float(contrast) / 128.0f;
    const int32_t m = int32_t(float(255) / 2.0f);
    for (size_t i = 0; i < n; ++i) {
      uint8_t* q = &p.px[i * 4];
      const float a = float(q[0] + q[1] + q[2]) / 3.0f;
      const float diff = float(m) - a;
      const float prod = diff * k;
      const int32_t d = int32_t(prod);
      for (int c = 0; c < 3; ++c) q[c] = uint8_t(Limit(q[c] - d));
    }
  }
  if (saido != 0) {
    const float k = float(saido) / 128.0f;
    for (size_t i = 0; i < n; ++i) {
      uint8_t* q = &p.px[i * 4];
      const float af = float(q[0] + q[1] + q[2]) / 3.0f;
      const int32_t a = int32_t(af);
      for (int c = 0; c < 3; ++c) {
        const float t = float(q[c] - a) * k;
        const float v = float(q[c]) + t;
        q[c] = uint8_t(Limit(int32_t(v)));
      }
    }
  }
  if (akarusa != 0) {
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) p.px[i * 4 + c] = uint8_t(Limit(p.px[i * 4 + c] + akarusa));
  }
}

// The blur: every pixel of rows lo ... H-1-hi and columns lo ... W-1-hi
// (from the top) gets trunc(sum / count) of its window in `a`.
inline void Blur(const Pic& a, Pic& b, int32_t level) {
  static const int32_t kLo[5] = {0, 0, 1, 1, 2}, kHi[5] = {0, 1, 1, 2, 2};
  const int32_t lo = kLo[level], hi = kHi[level], count = (lo + hi + 1) * (lo + hi + 1);
  for (int32_t y = lo; y <= a.h - 1 - hi; ++y)
    for (int32_t x = lo; x <= a.w - 1 - hi; ++x)
      for (int c = 0; c < 3; ++c) {
        int32_t sum = 0;
        for (int32_t yy = y - lo; yy <= y + hi; ++yy)
          for (int32_t xx = x - lo; xx <= x + hi; ++xx) sum += a.At(xx, yy)[c];
        b.At(x, y)[c] = uint8_t(sum / count);
      }
}

}  // namespace ref
