// The blur step of a composed picture: a box average read from one
// picture and written to another of the same size.
//
// Level 1 ... 4 reaches lo pixels left and up and hi pixels right and down,
// (lo, hi) = (0, 1), (1, 1), (1, 2), (2, 2). Every pixel of rows
// lo ... H - 1 - hi and columns lo ... W - 1 - hi (rows counted from the
// top) gets, in blue, green and red, trunc(sum / count) of the window's
// pixels in the source, count = (lo + hi + 1)^2. The border of lo rows and
// columns at the top and left and hi at the bottom and right, and the
// fourth byte of every pixel, keep what the destination holds.
#pragma once

#include <cstdint>

#include "editor/core/dib_view.h"

// lo and hi of a level (0 for a level outside 1 ... 4).
void BokashiReach(int32_t level, int32_t* lo, int32_t* hi);

// Blurs `src` into `dst` (the same width and height, bottom-up).
void Bokashi(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height, int32_t level);
