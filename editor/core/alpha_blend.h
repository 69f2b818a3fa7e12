// The cross-fade blend: every blue, green and red byte of the destination
// becomes (source x alpha + destination x (255 - alpha)) >> 8; the fourth
// byte is left alone. Computed directly: it gives exactly the entries of
// the 16 MiB lookup table such blends were once read from.
#pragma once

#include <cstdint>

void AlphaBlendBB(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t alpha);
