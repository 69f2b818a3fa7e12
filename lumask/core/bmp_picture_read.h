// Reads an uncompressed 24- or 32-bit Windows BMP (bottom-up or top-down)
// into red, green, blue bytes, rows from the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * 3 bytes per row, top row first
};

// False for anything else (other depths, compression, a file shorter than
// its rows, sizes of 0 or above 65535, which JPEG cannot hold).
bool BmpPictureRead(const uint8_t* file, std::size_t size, RgbPicture* out);
