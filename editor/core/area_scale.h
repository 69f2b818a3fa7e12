// The area-averaging scaler the editor uses wherever the pictures are
// stretched with HALFTONE: every destination pixel is the average of the
// source area it covers, weighted by how much of each source pixel lies in
// it. Fixed-point and separable, so it is exact and repeatable:
//
//   - per axis, destination pixel j covers [j * n / m, (j + 1) * n / m) of
//     the n source pixels (m destination pixels); source pixel i gets the
//     weight floor(E * 4096 / n) - floor(S * 4096 / n), S and E being the
//     start and end of its overlap measured from the area's start in
//     1/m pixels, so the weights of one pixel add up to 4096;
//   - the horizontal pass sums c x weight over the row and keeps
//     (sum + 16) >> 5 (at most 32640);
//   - the vertical pass sums those x weight over the column and gives
//     (sum + 2^18) >> 19.
//
// All four bytes of a pixel are scaled alike. A picture of the same size
// comes out unchanged. Rows are taken in memory order.
#pragma once

#include <cstdint>

#include "editor/core/dib_view.h"

// Scales the sw x sh source (first row at `src`, `srcStride` bytes apart)
// to dw x dh and writes the part of the result in columns [x0, x1) and rows
// [r0, r1) (memory order): pixel (x, r) of the result goes to
// dst + (r - r0) * dstStride + (x - x0) * 4.
void AreaScale(const uint8_t* src, int32_t srcStride, int32_t sw, int32_t sh, uint8_t* dst, int32_t dstStride,
               int32_t dw, int32_t dh, int32_t x0, int32_t x1, int32_t r0, int32_t r1);

// Along one axis of n source pixels scaled to m: the destination pixels
// [*j0, *j1) whose sums read any of the source pixels [i0, i1) (empty when
// none do).
void AreaScaleReach(int32_t n, int32_t m, int32_t i0, int32_t i1, int32_t* j0, int32_t* j1);

// StretchBlt/StretchDIBits of a whole sw x sh bottom-up picture to the
// rectangle (0, 0, dw, dh) at the top left of `dst` (GDI coordinates),
// clipped to `dst`.
void AreaScaleTopLeft(const uint8_t* src, int32_t sw, int32_t sh, const DibView& dst, int32_t dw, int32_t dh);
