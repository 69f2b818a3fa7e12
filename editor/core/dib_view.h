// A 32-bit device-independent picture somebody else owns: bytes blue,
// green, red and one unused byte per pixel, rows bottom-up, stride
// width x 4. The Win32 side points these at the bits of its file-backed
// bitmaps; the tests and the benchmark at plain vectors.
#pragma once

#include <cstdint>

struct DibView {
  uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;

  bool Empty() const { return bits == nullptr || width <= 0 || height <= 0; }
  int32_t Stride() const { return width * 4; }
  // Row y counted from the top of the picture (as GDI coordinates count).
  uint8_t* RowFromTop(int32_t y) const {
    return bits + static_cast<intptr_t>(height - 1 - y) * Stride();
  }
};
