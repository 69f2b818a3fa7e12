// Baseline JPEG at a quality of 0 to 100 (24-bit colour, as shown: never
// turned). The tables are the standard ones scaled by the quality the usual
// IJG way; up to quality 90 the colour is sampled 4:2:0, above it 4:4:4.
#pragma once

#include <cstdint>
#include <vector>

#include "lumask/core/bmp_picture_read.h"

// The JPEG file, or nothing when the picture cannot be encoded.
std::vector<uint8_t> JpegEncode(const RgbPicture& picture, int quality);
