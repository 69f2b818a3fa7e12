// Whether two frames are alike, for the smoothing of the render: compares
// the two buffers as 32-bit words and returns the number of words that
// differ, or 1 as soon as more than 100 differ (so 0 means identical).
#pragma once

#include <cstdint>

int32_t FrameSameCheck(const uint8_t* first, const uint8_t* second, int32_t byteCount);
